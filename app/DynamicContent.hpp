/*
 * Holds the texts, colours, fonts and link of one card together with the promotion behind them,
 * which the strip and its cells use to fetch the picture and run the action.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/Promotion.hpp"
#include "platform/ui/Font.hpp"

namespace pellix {

// The display form of one promotion card.
struct DynamicContent {
    ui::Color cellColor = ui::Color::clear();
    std::string title;
    ui::Color colorTitle = ui::Color::white();
    ui::Font fontTitle = ui::Font::boldSystemFont(20);
    std::string subTitle;
    ui::Color colorSubTitle = ui::Color::white().withAlpha(0.5);
    ui::Font fontSubTitle = ui::Font::systemFont(16);
    std::string titleButton;
    ui::Font fontButton = ui::Font::systemFont(14);
    ui::Color colorButtonFont{0, 1, 0, 1};
    ui::Color colorButtonBackground = ui::Color::white();
    std::string actionLink;
    // May be null: the cell then fetches no picture, and taps do nothing.
    std::shared_ptr<Promotion> promotion;

    static std::vector<std::shared_ptr<const DynamicContent>> createContentsFromPromotion(
        const std::vector<std::shared_ptr<Promotion>>& promotions);
};

}  // namespace pellix
