/*
 * Tests fonts, line layout, UTF-8 decoding and label sizing. Expected widths are measured with the
 * same font the layout uses, so the tests hold for whatever the font's own numbers are. Layouts
 * are judged by their lines' count and width, and truncation by the glyphs at the ends of a line.
 */
#include <gtest/gtest.h>

#include "platform/ui/Font.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/TextLayout.hpp"

using namespace pellix::ui;

TEST(Fonts, TheNamedFamilyAndTheSystemFontAreThere) {
    for (const char* name : {"Quicksand-Regular", "Quicksand-Medium", "Quicksand-Bold", "Quicksand-Light"}) {
        auto font = Font::named(name, 12);
        // Stops before the font is dereferenced, since a name that is not found gives an empty
        // result.
        ASSERT_TRUE(font) << name;
        EXPECT_EQ(font->name(), name);
        EXPECT_GT(font->ascender(), 0);
        // The descender is negative, measured down from the baseline, so subtracting it below adds
        // the depth to the height.
        EXPECT_LT(font->descender(), 0);
        EXPECT_GE(font->lineHeight(), font->ascender() - font->descender());
    }
    EXPECT_FALSE(Font::named("NoSuchFont", 12));
    EXPECT_FALSE(Font::named("../dejavu/DejaVuSans", 12)) << "names are not paths";
    EXPECT_EQ(Font::systemFont(13).name(), "DejaVuSans");
    EXPECT_EQ(Font::systemFont(13, FontWeight::semibold).name(), "DejaVuSans-Bold");
    const Font f = Font::systemFont(10);
    EXPECT_NEAR(f.withSize(20).width("Hello"), 2 * f.width("Hello"), 1e-9) << "widths scale with the size";
}

TEST(TextLayout, WrapsWordsBreaksLinesAndTruncates) {
    const Font font = Font::systemFont(10);
    const double space = font.width(" ");
    const double word = font.width("word");
    struct Case {
        const char* text;
        double width;
        int lines;
        LineBreakMode mode;
        std::size_t expectedLines;
    };
    // A line limit of 0 means no limit. The first width holds two words and a space with a point
    // to spare, so the third word wraps. The long run has no place to break and is split inside at
    // two words' width. Empty text still has one line.
    const Case cases[] = {
        {"word word word", 2 * word + space + 1, 0, LineBreakMode::wordWrap, 2},
        {"word word word", 1000, 0, LineBreakMode::wordWrap, 1},
        {"word\nword", 1000, 0, LineBreakMode::wordWrap, 2},
        {"word word word", 2 * word + space + 1, 1, LineBreakMode::truncateTail, 1},
        {"word word word", word, 2, LineBreakMode::truncateTail, 2},
        {"wordwordwordword", word * 2, 0, LineBreakMode::wordWrap, 2},
        {"", 100, 0, LineBreakMode::wordWrap, 1},
    };
    // A path wider than a line breaks after a slash, each folder's name whole.
    const double folder = font.width("/word");
    // The width leaves room for "/word/word/wo", so a layout that broke anywhere would split the
    // third name; this one must step back to the slash.
    const TextLayout path("/word/word/word/word", font, 2 * folder + font.width("/wo"));
    ASSERT_EQ(path.lines().size(), 2u);
    EXPECT_NEAR(path.lines()[0].width, 2 * folder + font.width("/"), 1) << "\"/word/word/\" on the first line";
    EXPECT_NEAR(path.lines()[1].width, font.width("word/word"), 1);
    // One that fits a line by itself goes to the next line whole, the words breaking at the space.
    const TextLayout sentence("word /word/word", font, font.width("word /word/wo"));
    ASSERT_EQ(sentence.lines().size(), 2u);
    // Only the word counts: the space at which the line broke is not part of its width.
    EXPECT_NEAR(sentence.lines()[0].width, word, 1);
    EXPECT_NEAR(sentence.lines()[1].width, font.width("/word/word"), 1);
    for (const auto& c : cases) {
        const TextLayout layout(c.text, font, c.width, c.lines, c.mode);
        EXPECT_EQ(layout.lines().size(), c.expectedLines) << c.text << " in " << c.width;
        for (const auto& line : layout.lines()) EXPECT_LE(line.width, std::max(c.width, word) + 1e-9) << c.text;
    }
    // Empty text has one line, as in the table above, but takes up no height.
    EXPECT_EQ(TextLayout("", font).size().height, 0);
}

TEST(TextLayout, TruncationPutsTheEllipsisWhereTheModeSays) {
    const Font font = Font::systemFont(10);
    const double width = font.width("abcdefgh");
    // A layout holds glyph numbers, not characters, so letters are turned into glyphs with the
    // same font before they are compared.
    auto glyphsOf = [&](const char* text) {
        const TextLayout one(text, font);
        std::vector<unsigned> g;
        for (const auto& p : one.lines().front().glyphs) g.push_back(p.glyph);
        return g;
    };
    const unsigned ellipsis = glyphsOf("\u2026").front();
    const char* text = "abcdefghijklmnop";
    // Sixteen letters are set in one line as wide as the first eight, so each mode has to drop or
    // overrun something.
    auto line = [&](LineBreakMode mode) {
        const TextLayout layout(text, font, width, 1, mode);
        std::vector<unsigned> g;
        for (const auto& p : layout.lines().front().glyphs) g.push_back(p.glyph);
        return g;
    };
    EXPECT_EQ(line(LineBreakMode::truncateTail).back(), ellipsis);
    EXPECT_EQ(line(LineBreakMode::truncateTail).front(), glyphsOf("a").front());
    EXPECT_EQ(line(LineBreakMode::truncateHead).front(), ellipsis);
    EXPECT_EQ(line(LineBreakMode::truncateHead).back(), glyphsOf("p").front());
    const auto middle = line(LineBreakMode::truncateMiddle);
    EXPECT_EQ(middle.front(), glyphsOf("a").front());
    EXPECT_EQ(middle.back(), glyphsOf("p").front());
    EXPECT_NE(std::find(middle.begin(), middle.end(), ellipsis), middle.end());
    // The ellipsis counts towards the width, so letters have to give way to it.
    EXPECT_LE(TextLayout(text, font, width, 1, LineBreakMode::truncateTail).lines().front().width, width + 1e-9);
    EXPECT_GT(TextLayout(text, font, width, 1, LineBreakMode::clip).lines().front().width, width) << "clipped, not cut";
}

TEST(TextLayout, DecodesUtf8AndReplacesBrokenBytes) {
    // One character each of one, two and three bytes: a, then C3 A9, then E2 80 A6.
    EXPECT_EQ(decodeUtf8("a\xC3\xA9\xE2\x80\xA6"), (std::u32string{U'a', U'\u00E9', U'\u2026'}));
    // C3 announces a second byte that never comes, which gives a single replacement character.
    EXPECT_EQ(decodeUtf8("\xC3"), std::u32string(1, U'\uFFFD'));
    // FF cannot occur in UTF-8; it is replaced alone, and the letter after it survives.
    EXPECT_EQ(decodeUtf8("\xFFx"), (std::u32string{U'\uFFFD', U'x'}));
}

TEST(Label, SizesToItsText) {
    Label label({{0, 0}, {10, 10}}, "Hello");
    // An empty size sets no limit, and the 10-point frame plays no part: the answer is the text's
    // own width rounded up to a whole point.
    const pellix::core::Size2D one = label.sizeThatFits({});
    EXPECT_NEAR(one.width, std::ceil(label.font().width("Hello")), 1e-9);
    EXPECT_FALSE(label.isUserInteractionEnabled());
    label.setText("Hello Hello Hello");
    label.setNumberOfLines(0);
    // The width holds two of the three words, so the text takes two lines. The height of 0 does
    // not limit the result.
    const pellix::core::Size2D wrapped = label.sizeThatFits({label.font().width("Hello Hello") + 1, 0});
    EXPECT_NEAR(wrapped.height, std::ceil(2 * label.font().lineHeight()), 1e-9);
}
