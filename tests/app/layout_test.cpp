// The dialogs as laid out on this system's fonts: every text the user reads
// fits its gadget.
#include <QLabel>
#include <QLineEdit>

#include "app_fixture.h"

namespace vundral::app {
namespace {

using LayoutTest = AppTest;

TEST_F(LayoutTest, NoTextInTheDialogsIsClipped) {
  for (gui::Gadget dialog : {Water().WaterWindow, Blur().BlurWindow, Draw().DrawWindow}) {
    QWidget* window = Widget(dialog);
    window->show();
    Settle();
    const std::string title = window->windowTitle().toStdString();
    for (const QLabel* label : window->findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
          << title << ": \"" << label->text().toStdString() << "\"";
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      // The style's size hint: indicator, text and margins.
      EXPECT_LE(button->sizeHint().width(), button->width()) << title << ": \"" << button->text().toStdString() << "\"";
    }
    for (const QLineEdit* field : window->findChildren<QLineEdit*>()) {
      // Room for the widest text a field shows ("-360", "1.000") beside the frame.
      const int text = field->fontMetrics().horizontalAdvance(field->text());
      EXPECT_LE(text + 6, field->width()) << title << ": field showing \"" << field->text().toStdString() << "\"";
    }
    window->hide();
  }
}

}  // namespace
}  // namespace vundral::app
