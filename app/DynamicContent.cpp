/*
 * Turns promotions into the display values a card shows, one content for each promotion and in the
 * same order. Texts and colours come from the promotion, fonts are fixed here, and each content
 * keeps a shared hold on its promotion for the later picture fetch and action.
 */
#include "app/DynamicContent.hpp"

namespace pellix {

std::vector<std::shared_ptr<const DynamicContent>> DynamicContent::createContentsFromPromotion(
    const std::vector<std::shared_ptr<Promotion>>& promotions) {
    std::vector<std::shared_ptr<const DynamicContent>> contents;
    // The pointers are read without a check, so none may be null.
    for (const auto& promotion : promotions) {
        auto content = std::make_shared<DynamicContent>();
        content->cellColor = ui::Color::clear();
        content->title = promotion->title.value_or("");
        content->colorTitle = promotion->getTitleColor();
        content->fontTitle = ui::Font::boldSystemFont(20);
        content->subTitle = promotion->subtitle.value_or("");
        content->colorSubTitle = promotion->getSubtitleColor();
        content->fontSubTitle = ui::Font::systemFont(16);
        // An absent action title becomes empty, and the cell hides its button for an empty title.
        content->titleButton = promotion->actionTitle.value_or("");
        content->fontButton = ui::Font::systemFont(14, ui::FontWeight::medium);
        content->colorButtonFont = promotion->getActionTitleColor();
        content->colorButtonBackground = promotion->getActionButtonBGColor();
        content->actionLink = promotion->actionLink.value_or("");
        content->promotion = promotion;
        contents.push_back(std::move(content));
    }
    return contents;
}

}  // namespace pellix
