// The score label: texts, colours, the threshold limits, the fixed size and
// the painting from pictures.
#include "feedback/score_wrapper.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPalette>

#include <cmath>
#include <limits>

using namespace ivora;

namespace {

// The label's text and colour.
std::pair<QString, QColor> shown(const QLabel& label) {
    return {label.text(), label.palette().color(QPalette::WindowText)};
}
std::pair<QString, QColor> shown(const char* text, const char* colour) {
    return {text, QColor(colour)};
}

// How a plain QLabel of the same text, colours, font, size and alignment draws itself.
QImage drawn_as_a_label(const QLabel& label) {
    QLabel plain;
    plain.setTextFormat(Qt::PlainText);
    plain.setText(label.text());
    plain.setPalette(label.palette());
    plain.setFont(label.font());
    plain.setAlignment(label.alignment());
    plain.setEnabled(label.isEnabled());
    plain.setFixedSize(label.size());
    return plain.grab().toImage();
}

}  // namespace

TEST(ScoreWrapper, ShowsWholePercentagesColouredByTheThreshold) {
    QLabel label;
    ScoreWrapper wrapper(&label);
    EXPECT_EQ(wrapper.get_score(), "-");
    EXPECT_TRUE(label.text().isEmpty());

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double score;
        const char* text;
        const char* color;
    };
    const Case cases[] = {
        {0.5, "50%", ScoreWrapper::bad_color},    {0.4999, "50%", ScoreWrapper::good_color},
        {-0.0, "0%", ScoreWrapper::good_color},   {-0.001, "0%", ScoreWrapper::good_color},
        {0.125, "12%", ScoreWrapper::good_color}, {0.375, "38%", ScoreWrapper::good_color},
        {1.0, "100%", ScoreWrapper::bad_color},   {nan, "-", ScoreWrapper::bad_color},
        {inf, "Inf", ScoreWrapper::bad_color},    {-inf, "-Inf", ScoreWrapper::good_color},
    };
    for (const Case& c : cases) {
        wrapper.set_score(c.score);
        EXPECT_EQ(wrapper.get_score(), c.text) << c.score;
        EXPECT_EQ(shown(label), shown(c.text, c.color)) << c.score;
        EXPECT_EQ(label.toolTip().isEmpty(), !std::isnan(c.score)) << c.score;
    }

    // Far beyond any integer type, still plain digits.
    wrapper.set_score(1e30);
    EXPECT_TRUE(wrapper.get_score().endsWith('%'));
    EXPECT_FALSE(wrapper.get_score().contains('e')) << wrapper.get_score().toStdString();

    wrapper.set_score(nan);
    wrapper.set_dummy_score();
    EXPECT_EQ(wrapper.get_score(), "-");
    EXPECT_EQ(shown(label), shown("-", ScoreWrapper::good_color));
    EXPECT_TRUE(label.toolTip().isEmpty());
}

TEST(ScoreWrapper, ThresholdStaysWithinZeroAndOne) {
    QLabel label;
    ScoreWrapper wrapper(&label, 0.3, 0.1);
    wrapper.set_score(0.35);
    EXPECT_EQ(shown(label), shown("35%", ScoreWrapper::bad_color));

    for (int k = 0; k < 20; ++k) wrapper.increase_threshold();
    EXPECT_EQ(wrapper.threshold(), 1.0);
    for (int k = 0; k < 20; ++k) wrapper.decrease_threshold();
    EXPECT_EQ(wrapper.threshold(), 0.0);
    wrapper.increase_threshold();
    EXPECT_DOUBLE_EQ(wrapper.threshold(), 0.1);

    wrapper.set_threshold(1.7);
    EXPECT_EQ(wrapper.threshold(), 1.0);
    wrapper.set_threshold(-0.2);
    EXPECT_EQ(wrapper.threshold(), 0.0);
    wrapper.set_threshold(0.42);
    EXPECT_EQ(wrapper.threshold(), 0.42);
}

// The label keeps one size whatever the score, and every score fits in it.
TEST(ScoreWrapper, FixedLabelFitsEveryScore) {
    QLabel label;
    label.setMinimumSize(220, 76);
    ScoreWrapper wrapper(&label);
    wrapper.set_score(0.25);
    const QString before = label.text();
    wrapper.fix_label_size();
    EXPECT_EQ(label.text(), before);
    const QSize fixed = label.size();
    EXPECT_EQ(label.minimumSize(), fixed);
    EXPECT_EQ(label.maximumSize(), fixed);
    EXPECT_GE(fixed.width(), 220);
    EXPECT_GE(fixed.height(), 76);
    for (const double score :
         {0.0, 0.5, 1.0, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
        wrapper.set_score(score);
        EXPECT_LE(label.sizeHint().width(), fixed.width()) << score;
        EXPECT_LE(label.sizeHint().height(), fixed.height()) << score;
    }
}

// The label is painted from kept pictures of its texts; whatever changed
// since a picture was made, the screen shows what the label itself would draw.
TEST(ScoreWrapper, LabelPaintedFromPicturesLooksAsItsOwnPainting) {
    QLabel label;
    label.setAlignment(Qt::AlignCenter);
    label.setMinimumSize(220, 76);
    ScoreWrapper wrapper(&label);
    wrapper.fix_label_size();
    const auto check = [&label](const char* step) {
        EXPECT_TRUE(label.grab().toImage() == drawn_as_a_label(label)) << step << ": " << label.text().toStdString();
    };
    wrapper.set_score(0.25);
    check("first score");
    wrapper.set_score(0.55);
    check("another text and colour");
    wrapper.set_score(0.25);
    check("a text shown before");
    wrapper.set_threshold(0.2);
    wrapper.set_score(0.25);
    check("the same text in the other colour");
    wrapper.set_score(0.25, QColor(Qt::blue));
    check("a colour of another rule");
    QFont font = label.font();
    font.setPointSize(30);
    label.setFont(font);
    check("another font");
    label.setFixedSize(300, 100);
    check("another size");
    label.setEnabled(false);
    check("disabled");
}
