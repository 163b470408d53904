/*
 * Describes the app's object store, hands out its keyed context and keeps each save behind the
 * picture writes asked for before it. Both saves flush the shared PictureFileWriter and then go
 * through ZVKeyedContext. A set of pictures is tied to its row by a landing name stored in the
 * same save. At start those stored names decide how the sets left by ended runs are settled, and
 * the records that have served are then deleted. The row store lets the picture writer reach the
 * context without keeping it alive.
 */
#include "projects/ProjectStore.hpp"

#include <mutex>
#include <set>

#include "platform/core/Console.hpp"
#include "platform/support/ZVKeyedContext.hpp"
#include "projects/PictureFileWriter.hpp"
#include "projects/StoredEntities.hpp"

namespace pellix {

namespace {
using support::AttributeKind;
constexpr auto text = AttributeKind::text;
constexpr auto number = AttributeKind::number;
constexpr auto date = AttributeKind::date;
constexpr auto object = AttributeKind::object;

// Joins an entity's name, parent and attributes to a factory for its class, so that a row of the
// entity can be made as an object of that class. An empty parent stands for an entity with none
// above it.
template <class Entity>
support::EntityDescription describe(std::string parent, std::vector<support::AttributeDescription> attributes) {
    return {Entity::entity, std::move(parent), std::move(attributes), [] { return std::make_shared<Entity>(); }};
}
}  // namespace

// The model is built on the first call, once even when several threads make it together, and later
// calls share the same const object. MakeupDTO and CollageDTO name ProjectDTO as their parent and
// list only what they add, so guid, name and the rest are declared once. The attribute names are
// plain strings that other code repeats, as "name" of the landing record is in the two functions
// below; renaming one means changing it there too.
std::shared_ptr<const support::ObjectModel> projectStoreModel() {
    static const auto model = std::make_shared<const support::ObjectModel>(std::vector<support::EntityDescription>{
        describe<ProjectDTO>("", {{"guid", text},
                                  {"name", text},
                                  {"originalFileName", text},
                                  {"cropedFileName", text},
                                  {"filterCategorIndex", number},
                                  {"filterIndex", number},
                                  {"creationDate", date},
                                  {"strCanvasFrame", text},
                                  {"flPadding", number},
                                  {"projectType", number}}),
        describe<MakeupDTO>(ProjectDTO::entity, {{"hasRetouchApplied", number}}),
        describe<CollageDTO>(ProjectDTO::entity, {{"arrMediaProperty", object},
                                                  {"backgroundColor", object},
                                                  {"borderCornerRadius", number},
                                                  {"borderPadding", number},
                                                  {"borderWidth", number},
                                                  {"layoutInfo", object},
                                                  {"creativeLayoutInfo", object},
                                                  {"layoutNo", number},
                                                  {"tempType", number},
                                                  {"backgroundColorIndex", number}}),
        describe<TuneDTO>("", {{"defaultValue", number},
                               {"maxValue", number},
                               {"minValue", number},
                               {"sliderValue", number},
                               {"tuneID", number},
                               {"value", number},
                               {"projectGuid", text}}),
        describe<CurveTuneDTO>("", {{"projectGuid", text}, {"curveTuneType", number}, {"curveTunePoints", object}}),
        describe<VignetteDTO>("", {{"projectGuid", text},
                                   {"vignetteCircleFrame", text},
                                   {"vignetteValue", number},
                                   {"vignetteMinValue", number},
                                   {"vignetteMaxValue", number},
                                   {"vignetteType", number}}),
        describe<LensBlurDTO>("", {{"projectGuid", text},
                                   {"lensBlurCircleFrame", text},
                                   {"lensBlurValue", number},
                                   {"lensBlurControlType", number},
                                   {"lensBlurControlMaxValue", number},
                                   {"lensBlurControlMinValue", number},
                                   {"lensBlurExcludeBlurSize", number},
                                   {"lensBlurBlurRadiusInPixels", number}}),
        describe<StyleInfoDTO>("", {{"styleIndex", number},
                                    {"colorIndex", number},
                                    {"scale", number},
                                    {"opacity", number},
                                    {"initialScale", number},
                                    {"initialArg", number},
                                    {"flMinimumScale", number},
                                    {"flCurrentRotation", number},
                                    {"arg", number},
                                    {"strText", text},
                                    {"strColorName", text},
                                    {"projectGuid", text},
                                    {"initialPoint", text},
                                    {"currentTransform", text},
                                    {"currentCenter", text},
                                    {"isSelectedStyle", number},
                                    {"autoLineBreak", number},
                                    {"styleDetailStrFrame", text},
                                    {"styleDetailStrBackgroundColor", text},
                                    {"styleDetailRectBackgroundFrame", text},
                                    {"styleDetailBackgroundImage", text},
                                    {"styleDetailHasBackgroundImage", number},
                                    {"styleDetailBoolImageAsLayer", number},
                                    {"styleDetailBoolBackgroundCustom", number},
                                    {"styleDetailYPosEnum", number},
                                    {"styleDetailXPosEnum", number},
                                    {"styleDetailArrMuLabelDetailInfo", object}}),
        describe<ArtworkDTO>("", {{"stickerFileName", text},
                                  {"colorIndex", number},
                                  {"strColorPatternImageName", text},
                                  {"opacity", number},
                                  {"stickerExportFileName", text},
                                  {"isColorable", number},
                                  {"projectGuid", text},
                                  {"strFrame", text},
                                  {"strTransform", text},
                                  {"strContentViewSize", text}}),
        describe<UserPreferenceDTO>("", {{"user_email", text},
                                         {"password", text},
                                         {"preferredColors", object},
                                         {"downloadedFonts", object},
                                         {"downloadedFilterGroups", object},
                                         {"downloadedLayouts", object}}),
        describe<RemovedProjectDTO>("", {{"guid", text}}),
        describe<PictureSetLandingDTO>("", {{"name", text}}),
    });
    return model;
}

// Callers need no set-up step, since the model is registered ahead of the first lookup. A second
// thread arriving meanwhile waits in call_once, so it cannot ask for the key before the model is
// there. The lookup itself is made anew on each call, and its error goes straight to the caller.
core::Result<std::shared_ptr<support::ObjectContext>> projectStoreContext() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        support::ZVKeyedContext::sharedInstance().registerModel(kCoreDataModelsKey, projectStoreModel());
    });
    return support::ZVKeyedContext::sharedInstance().contextForKey(kCoreDataModelsKey);
}

core::Result<bool> saveProjectStore(support::ObjectContext& context) {
    // The flush has to come first: with the save ahead of it, a run ending between the two would
    // leave a stored row without its picture files.
    PictureFileWriter::shared().flush();
    return support::ZVKeyedContext::sharedInstance().saveContext(context);
}

// The record is inserted before the save, so one save carries both the landing and the changes the
// context already holds. When the insert fails, nothing is saved and its error is returned.
core::Result<bool> saveProjectStoreWithLanding(support::ObjectContext& context, const std::string& landing) {
    auto record = context.insert(PictureSetLandingDTO::entity, {{"name", landing}});
    if (!record) return core::Error{record.error()};
    // The outcome is kept aside rather than returned at once, because the record has to be deleted
    // from the context whether the save succeeded or not.
    auto saved = saveProjectStore(context);
    // Not stored, the record is dropped; stored, it goes with the next save, by when the set's
    // writer has removed the landing.
    context.deleteObject(record.value());
    return saved;
}

namespace {
// The picture writer's hold on one context. Taking and letting go lock the weak pointer for the
// length of the call, while waiting and naming the holder use only the copies made at construction
// and so work without the context.
class ContextRowStore final : public PictureFileWriter::RowStore {
public:
    // The context must not be null here, as its file and its holder are read from it at once. Both
    // are snapshots: a later change in the context does not show in them.
    explicit ContextRowStore(const std::shared_ptr<support::ObjectContext>& context)
        : context_(context), file_(context->storeFile()), heldElsewhere_(context->heldElsewhere()) {}

    core::Result<bool> take() override {
        const auto context = context_.lock();
        return context ? context->takeForWriting() : core::Result<bool>(true);
    }
    // Once the context is gone there is nothing to let go of, and the call does nothing.
    void letGo() override {
        if (const auto context = context_.lock()) context->letGoOfWriting();
    }
    // Goes by the file's path through a static function, so a long wait neither touches the
    // context nor keeps it alive.
    void waitUntilFree() const override { support::ObjectContext::waitUntilWritable(file_); }
    std::string heldElsewhere() const override { return heldElsewhere_; }

private:
    std::weak_ptr<support::ObjectContext> context_;  // main thread
    const std::filesystem::path file_;
    const std::string heldElsewhere_;
};
}  // namespace

std::shared_ptr<PictureFileWriter::RowStore> projectRowStore(const std::shared_ptr<support::ObjectContext>& context) {
    return std::make_shared<ContextRowStore>(context);
}

// Goes over the records twice. The first pass collects the stored names, by which the writer
// settles each set; the second deletes the records whose landing is no longer in the folder.
// Settling must come between them, because it is what removes landings. If "a" and "b" are stored
// and only "b" is still in the folder afterwards, the record of "a" is deleted and that of "b"
// stays.
void settleLeftPictureSets(const std::filesystem::path& folder) {
    const auto context = projectStoreContext();
    // Without the store there is no telling which sets were stored, so the folder is left
    // untouched.
    if (!context) return;
    const auto records = support::ZVCoreObject::readUsing<PictureSetLandingDTO>(*context.value(), {});
    // A failed read must not pass for an empty store: with no names collected, each set would be
    // settled as one whose row was not stored.
    if (!records) {
        core::log(core::LogLevel::warning,
                  "ProjectStore:: the sets of pictures ended runs left are left as they are: " + records.error());
        return;
    }
    // A name that is not text reads as empty instead of failing, and the second pass then treats
    // its record as served.
    const auto nameOf = [](const support::ZVCoreObject& record) {
        const auto& name = record.value("name");
        return name.is_string() ? name.get<std::string>() : std::string();
    };
    std::set<std::string> stored;
    for (const auto& record : records.value()) stored.insert(nameOf(*record));
    PictureFileWriter::shared().settleSetsLeftByEndedRuns(
        folder, [&](const std::string& landing) { return stored.contains(landing); });
    // The deletions could not be saved in a read-only store, so the records wait for a start that
    // can write.
    if (context.value()->isReadOnly()) return;
    // A record whose landing is gone has served; one of a running writer's landing stays.
    std::vector<std::shared_ptr<support::ZVCoreObject>> served;
    for (const auto& record : records.value()) {
        std::error_code ec;
        // The empty name is tested first because the folder joined with it is the folder itself,
        // which exists, and the record would then be kept at each start.
        if (const auto name = nameOf(*record); !name.empty() && std::filesystem::exists(folder / name, ec)) continue;
        context.value()->deleteObject(record);
        // Remembered so that a failed save can take back these deletions.
        served.push_back(record);
    }
    // With nothing deleted, both the flush and the save are spared.
    if (served.empty()) return;
    if (auto saved = saveProjectStore(*context.value()); !saved) {
        // Takes the deletions back, so they do not stay pending in the context for some unrelated
        // save. The next start finds the records again and retries.
        context.value()->rollback(served);
        core::log(core::LogLevel::warning, "ProjectStore:: " + saved.error());
    }
}

}  // namespace pellix
