#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AdBannerView.hpp"
#include "app/EditorToolTable.hpp"
#include "app/ExportManager.hpp"
#include "app/FaceLooks.hpp"
#include "app/FaceSwapView.hpp"
#include "canvas/GLCanvasContainerView.hpp"
#include "editor/MenuBar.hpp"
#include "face/MaskEditingVC.hpp"
#include "panels/ZVRArtWorkViewController.hpp"
#include "platform/core/NotificationCenter.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/ViewController.hpp"
#include "projects/AllProjectsTransitioningAnimator.hpp"
#include "projects/MakeupProject.hpp"
#include "projects/ProjectManager.hpp"
#include "render/ProjectUndoManager.hpp"

namespace pellix {

// The editing screen: the picture in the canvas container, the bottom menu bar with its slider
// strip, a top bar with back, save and share, the mask and face buttons over the canvas, and the
// banner. It turns every menu event into calls on the canvas container, the current face's masks,
// the undo managers and the export. Made by the editor router (`instantiate`), which sets the
// route's values before the view loads. Main thread only.
class MakeupEditingViewController : public ui::ViewController,
                                    public MenuBarDelegate,
                                    public ProjectUndoManagerDelegate,
                                    public ExportManagerDelegate,
                                    public ProjectBackgroundSaveDelegate,
                                    public MaskEditingVCDelegate,
                                    public accessories::ZVRArtWorkViewControllerDelegate,
                                    public ProjectTransitioningProtocol {
public:
    static constexpr double topBarHeight = 44;
    static constexpr double retouchDelaySeconds = 0.5;
    // A mask build that has not answered by then is given up, with a message.
    static constexpr double maskBuildTimeoutSeconds = 60;
    static constexpr const char* processingText = "Processing...";
    static constexpr const char* noFaceDetectedTitle = "No Face Detected";
    static constexpr const char* noHairFoundTitle = "No hair was found on this face.";
    // How long the notice that a step could not be saved stays to be read.
    static constexpr double stepNotSavedNoticeSeconds = 6;

    // The storyboard "Main_Editing", identifier "MakeupEditingViewController".
    static std::shared_ptr<MakeupEditingViewController> instantiate();
    // Where the canvas lies on a screen of that size: below the top bar, above the menu.
    static core::Rect2D canvasFrame(core::Size2D screen);
    MakeupEditingViewController();
    ~MakeupEditingViewController() override;

    // ---- Set by the router before the view loads.
    img::ImagePtr promoAccessories;
    std::optional<std::string> editType, selectedPrimaryTool, selectedSecondaryTool;

    // ---- Outlets (made by the interface in `loadView`).
    std::shared_ptr<ui::Button> btnShare, btnSave, btnBack, btnMaskEdit, btnSwapFaces;
    std::shared_ptr<GLCanvasContainerView> canvasView;
    std::shared_ptr<MenuBar> menuBar;
    std::shared_ptr<ui::View> viewTopBar, viewTopBarContainer;
    // The top bar's offset from its place (the constraint's constant); negative while hidden.
    double viewTopBarTopConstant = 0;
    std::shared_ptr<AdBannerView> adBannerView;
    std::shared_ptr<ExportManager> exportManager;

    // ---- State.
    bool pendingTeethWhiteAction = false;
    bool boolShouldHideAccessoriesPanel = false;
    bool isGlimoraSelectedPreviously = false;
    bool isRetouchSelectedPreviously = false;
    int currentFaceIndex = 0;
    ProjectUndoManager& projectUndoManager();
    FaceSwapContainerView& faceSwapView();
    bool isFacePickerShown() const;

    // ---- Life cycle.
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // ---- Actions of the interface.
    void btnSwapFacesPressed();
    void btnMaskButtonPressed(ui::Button* sender) override;
    void onBackButtonPressed();
    void onSaveButtonPressed();
    void shareButtonPressed(ui::Button* sender);

    // ---- Notifications.
    void appWillTerminateWithNotification(const core::Notification& notification);
    // Keeps the edit in the project before the window closes. When it cannot be kept, a close by
    // the user is refused once, with an alert: closing again leaves without it.
    void windowWillClose(const core::Notification& notification);
    // Writes the project as it stands, the open tool's pending changes left out; false when it
    // could not be kept.
    bool saveProject();
    // Why the last save of the project failed (the edit not kept); nothing once one succeeded.
    const std::optional<std::string>& unsavedBecause() const { return unsavedBecause_; }
    void faceSelectedWithNotification(const core::Notification& notification);
    // A tap outside the faces or Escape: the picker closes with no face chosen.
    void facePickerCancelled();
    // Escape closes the face picker, else the open tool as its cancel button does, else the
    // screen as Back does; undo and redo do what the menu's buttons for them do.
    bool performKeyCommand(ui::KeyCommand command) override;
    void glCanvasViewUndoRedoHandlerWithNotification(const core::Notification& notification);

    // ---- The menu's requirements.
    bool menuBarShouldSelect(FeatureIndex feature) override;
    void menuBarDidSelect(Tool tool) override;
    void editingToolViewDidSelect(const ToolItem::Ptr& subTool, Tool tool) override;
    void menuBarDidApply(Tool activeTool) override;
    void menuBarDidCancel(Tool activeTool) override;
    void menuBarDidUndo(Tool activeTool) override;
    void menuBarDidRedo(Tool activeTool) override;
    void menuBarDidBeginCompare() override;
    void menuBarDidEndCompare() override;
    void sliderValueChanged(float value) override;
    void recolorValueChanged(float value) override;
    void hairRecolorValueChanged(float value) override;
    void menuBarDidSelectFilter(const std::shared_ptr<Filter>& filter) override;
    void menuBarDidSelectLightFX(const std::shared_ptr<LightFX>& lightFX) override;
    void menuBarDidSelectLip(const std::shared_ptr<LipRecolorModel>& lip) override;
    void menuBarDidSelectEyelash(const std::shared_ptr<EyelashModel>& eyelash) override;
    void menuBarDidSelectHair(const std::shared_ptr<HairRecolorModel>& hair) override;
    void menuBarNeedsTeethMask() override;
    void menuBarHideTopBar(bool hide) override;
    void menuBarShowTutorialFor(Tool tool) override;
    void menuBarDidTapFit() override;
    void menuBarFinishEyelashEditing(bool keep) override;

    // ---- Project undo.
    void projectUndoManagerUndoAction(ProjectUndoManager& manager, const std::string& action,
                                      const ProjectUndoStatePtr& state) override;
    void projectUndoManagerRedoAction(ProjectUndoManager& manager, const std::string& action,
                                      const ProjectUndoStatePtr& state) override;
    void updateUIState(UndoManagerProtocol& manager) override;
    // The picture of a project step shown, with the faces' geometry when the step keeps one, the
    // opposite step registered in its place.
    void showProjectStep(ProjectUndoManager& manager, const std::string& action, const ProjectUndoState& state,
                         bool undoing);

    // ---- Save, share, back and the background.
    void exportDidFinish() override;
    // Keeps the committed picture in the project with its row, as one step; a failure is said in
    // an alert, and the project stays as it was.
    core::Result<bool> beforeBackgroundSave() override;
    // Hands the edited picture to the active project (of any kind) and leaves through the back
    // router; false (and the screen stays) without an active project or when a picture cannot be
    // written.
    bool routeBack(const img::ImagePtr& picture);
    // The picture save, share and back hand out: the committed one, else the rendered one.
    img::ImagePtr exportedPicture();
    // Where the share sheet's copy went, when the user chose to save one.
    std::optional<std::filesystem::path> lastSharedFile;

    // ---- The zoom between the home screen's grid and the canvas: the picture as the canvas shows it.
    TransitioningProperty getToTransitionView() override;
    TransitioningProperty getFromTransitionView() override;
    void actionBeforeToTransition() override;
    void actionAfterToTransition() override;
    void actionBeforeFromTransition() override;
    void actionAfterFromTransition() override;

    // ---- Other screens.
    void maskEditingDidFinish(img::ImagePtr mask1, img::ImagePtr mask2) override;
    void selectedArtworkWithImage(img::ImagePtr image) override;
    void actionBeforeDismiss() override;

private:
    std::shared_ptr<MakeupEditingViewController> self();
    void buildTopBar();
    void setUpMenu();
    void setUpBanner();
    void layoutSliderStrip();
    void applyRoute();
    static double bottomInset();
    static double topInset();

    // The face check of the Glimora and Makeup tabs.
    bool checkFaces();
    void showNoFaceAlert();
    static std::shared_ptr<ui::AlertController> noFaceAlert();
    void showNoFaceAlertOnceSeen();
    void selectSingleFace();
    void showFacePicker();
    void presentFacePicker();
    // The part of the screen between its top bar with the banner's place (the banner may come in
    // later) and its menu.
    core::Rect2D spaceBetweenBars();
    void closeFacePicker(std::optional<int> face);
    void openPendingTeethWhitening();
    // Another face chosen while a makeup tool is open: what the tool did to the face left stays,
    // as the tool's project step, and the tool goes on with the new face's own masks, found on the
    // picture without any face's look of the tool.
    void keepMakeupOfFaceLeft();
    void loadMasksOfNewFace();
    // The open makeup tool's panel shows the look the face now edited was given with it. A face
    // with a look takes it up again, its sliders at that face's own values; a face without one
    // shows no sliders: they come with the next look chosen, as when the tool opened.
    void showLookOfNewFace();
    void takeUpLookOfFace();
    // A look chosen for the current face with the open makeup tool: its tunes take that face's
    // values before the canvas draws it, and the menu's sliders show them.
    void chooseLookOfFace(const PanelRecord::Record& look, const std::function<void()>& draw);

    void chooseTool(Tool tool);
    void scheduleRetouchToggle();
    void toggleRetouch();
    // The end of a retouch toggle, once the canvas has answered (none: nothing was done).
    void retouchToggled(bool removing, const img::ImagePtr& before, const img::ImagePtr& result);
    void routeTouches(Tool tool);
    void finishTool(bool apply, Tool tool);
    // The picture as of the last applied step.
    img::ImagePtr appliedPicture() const;
    // After a tool's changes were committed: one project step holding the picture before them,
    // when the committed picture differs from it, and the faces' geometry before them when they
    // warped the faces. Answers whether a step was registered.
    bool registerAppliedStep(const std::string& action, const img::ImagePtr& before,
                             const std::shared_ptr<const FaceGeometry>& facesBefore = nullptr);
    // Keeps the picture of the last applied step in the project without the window waiting, so
    // that whatever ends the process afterwards finds it on disk. One save runs at a time; of the
    // steps applied meanwhile only the last is saved after it. A save that fails is said once
    // until a step is saved again, without stopping the user.
    void keepAppliedStep();
    void appliedStepKept(const core::Result<bool>& saved);

    // Builds a mask of the current face behind "Processing..." and opens its pass when it is found;
    // a build that fails or hangs is said and given up.
    enum class MaskKind { lip, hair, teeth };
    // The face's masks that a build of that kind makes.
    static std::vector<FaceMaskPtr*> masksMadeBy(MaskKind kind, FaceData& face);
    void buildMask(MaskKind kind);
    void maskBuilt(MaskKind kind, const std::shared_ptr<FaceData>& face);
    void maskBuildFailed(const std::string& why);
    // A face whose hair mask holds no hair is told so, as a photo without a face is, and a colour
    // chosen for it changes nothing: it is told again, and no sliders or chosen colour show.
    void refuseHairColourOfHairlessFace();

    // The undo and redo buttons follow the project undo manager.
    void followProjectUndo();
    bool pendingChangesBlockExport();
    void applyPendingChanges();
    void presentArtworkBrowser();
    void alert(const std::string& title, const std::string& message);
    // Says that the edit could not be kept in the project, which stays as it was before.
    void alertNotSaved(const std::string& why);

    std::unique_ptr<ProjectUndoManager> projectUndoManager_;
    std::shared_ptr<FaceSwapContainerView> faceSwapView_;
    std::shared_ptr<ExtendedMenuBar> sliderStrip_;
    // What the face picker hid of the tool's controls over the canvas; they come back with it.
    std::vector<std::shared_ptr<ui::View>> hiddenForPicker_;
    std::shared_ptr<ui::View> homeIndicatorFill_;
    std::vector<std::shared_ptr<core::ObserverToken>> observers_;
    // The window's close is being asked for and may still be refused; it was refused once.
    bool closeRefusable_ = false;
    bool closeRefused_ = false;
    std::optional<std::string> unsavedBecause_;
    bool keepingAppliedStep_ = false;  // a save of an applied step is on its way
    bool appliedStepWaiting_ = false;  // a step was applied meanwhile
    bool stepNotSavedSaid_ = false;    // the steps' saves fail, and the user was told
    // A face tool was refused before the screen was shown: the alert comes when it is.
    bool noFaceAlertOnAppear_ = false;
    // Each mask build has a number; an answer for an older number (given up, or overtaken) is dropped.
    std::uint64_t maskBuild_ = 0;
    bool maskBuildRunning_ = false;
    FaceLooks faceLooks_;
};

std::shared_ptr<MakeupProject> activeMakeupProject();

}  // namespace pellix
