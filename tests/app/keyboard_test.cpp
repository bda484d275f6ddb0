// The dialogs by keyboard: Tab into a numeric field and type, Tab to a
// colour swatch and open it.
#include <QApplication>
#include <QTest>

#include "app_fixture.h"

namespace vundral::app {
namespace {

class KeyboardTest : public AppTest {
 protected:
  QLineEdit* Field(gui::Gadget field) { return qobject_cast<QLineEdit*>(Widget(field)); }

  // A key to whatever has the keyboard focus, then the loop until it is handled.
  void Press(Qt::Key key) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key);
    Settle();
  }
  void TypeText(const QString& text) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClicks(focused, text);
    Settle();
  }
};

TEST_F(KeyboardTest, TabIntoANumericFieldSelectsItsTextSoThatTypingReplacesIt) {
  Choose("&Textur", "&Wasser");
  ASSERT_TRUE(WaitActive(Water().WaterWindow));
  // Every Tab leaves a field; its lost focus rewrites the text of every
  // numeric field, the one just entered too.
  TypeInto(Water().WaterWidthField.Gadget, "100");
  Press(Qt::Key_Tab);
  ASSERT_TRUE(Field(Water().WaterHeightField.Gadget)->hasFocus());
  Press(Qt::Key_Tab);
  ASSERT_TRUE(Field(Water().WaterFramesField.Gadget)->hasFocus());
  EXPECT_EQ(Field(Water().WaterFramesField.Gadget)->selectedText(), QStringLiteral("8"));
  TypeText(QStringLiteral("64"));
  EXPECT_EQ(Field(Water().WaterFramesField.Gadget)->text(), QStringLiteral("64"));
  Press(Qt::Key_Tab);
  EXPECT_EQ(Water().WaterFramesField.Value, 64);
  EXPECT_EQ(Water().WaterWidthField.Value, 100);

  // Shift+Tab back into a field selects it as well.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  Settle();
  ASSERT_TRUE(Field(Water().WaterFramesField.Gadget)->hasFocus());
  TypeText(QStringLiteral("16"));
  EXPECT_EQ(Field(Water().WaterFramesField.Gadget)->text(), QStringLiteral("16"));
}

TEST_F(KeyboardTest, AClickIntoAFieldKeepsTheCursorWhereItWasPlaced) {
  Choose("&Textur", "&Wasser");
  ASSERT_TRUE(WaitActive(Water().WaterWindow));
  TypeInto(Water().WaterWidthField.Gadget, "100");
  // Clicking at the left end of "8" leaves the width field: its lost focus
  // rewrites every field, and the cursor must stay before the 8.
  QLineEdit* frames = Field(Water().WaterFramesField.Gadget);
  QTest::mouseClick(frames, Qt::LeftButton, Qt::NoModifier, QPoint(2, frames->height() / 2));
  Settle();
  ASSERT_TRUE(frames->hasFocus());
  EXPECT_FALSE(frames->hasSelectedText());
  EXPECT_EQ(frames->cursorPosition(), 0);
  TypeText(QStringLiteral("1"));
  EXPECT_EQ(frames->text(), QStringLiteral("18"));
}

TEST_F(KeyboardTest, ColourSwatchesAreReachedByTabAndOpenedWithSpaceOrEnter) {
  std::vector<gui::Rgb> asked;
  gui.RequestColor = [&asked](const gui::Rgb& start) -> std::optional<gui::Rgb> {
    asked.push_back(start);
    return gui::Rgb{1, 2, 3};
  };
  ASSERT_NO_FATAL_FAILURE(OpenDrawDialog());

  QWidget* ambient = Widget(Draw().DrawAmbientSwatch);
  QWidget* light = Widget(Draw().DrawLightSwatch);
  TypeInto(Draw().DrawLightIntensityField.Gadget, "4");
  const QImage unfocused = ambient->grab().toImage();
  Press(Qt::Key_Tab);
  ASSERT_TRUE(ambient->hasFocus()) << "Tab goes from the last field of Textur to the first swatch";
  EXPECT_NE(ambient->grab().toImage(), unfocused) << "the focused swatch shows a focus frame";

  Press(Qt::Key_Space);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (gui::Rgb{0, 136, 255}));
  EXPECT_EQ(program.DrawAmbientColor, 0xFF010203u);

  Press(Qt::Key_Tab);
  ASSERT_TRUE(light->hasFocus());
  Press(Qt::Key_Return);
  ASSERT_EQ(asked.size(), 2u) << "Enter opens the swatch";
  EXPECT_EQ(asked[1], (gui::Rgb{255, 255, 255}));
  EXPECT_EQ(program.DrawLightColor, 0xFF010203u);
  EXPECT_TRUE(Widget(Draw().DrawWindow)->isVisible()) << "and does not also press \"Fertig\"";
}

}  // namespace
}  // namespace vundral::app
