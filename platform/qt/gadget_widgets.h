// Widgets behind the gadgets that need more than a stock Qt widget: text
// fields that report losing the focus, panels (plain, sunken, swatch, group)
// and the edge locks that keep gadgets at their distance to the edges of a
// resized parent.
#pragma once

#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMargins>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace vundral::gui {

class TextField : public QLineEdit {
 public:
  TextField(QWidget* parent, std::function<void()> focusLost);

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::function<void()> focusLost_;
};

// A number field: a spin box in the given locale that never corrects what
// was typed behind the user's back. Text that is not a number within the
// range stays as it is, drawn on a red ground with a tooltip saying what the
// field takes, and the field reports no value until the text is valid again;
// Qt's own spin box would replace it with the previous value on leaving.
class NumberSpinBox : public QDoubleSpinBox {
 public:
  NumberSpinBox(QWidget* parent, const QLocale& locale, double minimum, double maximum, int decimals,
                const QString& toolTip);
  bool HasValidText() const { return valid_; }
  // The value of the text typed; false when it is not a number in range.
  bool Parse(const QString& text, double& value) const;
  // Shows the value without reporting a change.
  void SetValueQuietly(double value);

  QValidator::State validate(QString& input, int& pos) const override;
  double valueFromText(const QString& text) const override;
  QString textFromValue(double value) const override;
  void fixup(QString& input) const override;

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void CheckText(const QString& text);
  QString toolTip_;
  bool valid_ = true;
};

// Panel styles 0 (plain), 1 (sunken) and 3 (sunken swatch that reports mouse
// releases). It can show a picture, scaled to fit and centred. A swatch also
// takes the keyboard focus by Tab, shows it with a frame that stands
// out on any colour, and reports Space and Enter as a mouse release.
class PanelWidget : public QFrame {
 public:
  PanelWidget(QWidget* parent, bool sunken, std::function<void()> mouseReleased);
  void SetPicture(QImage picture);
  // Where the picture is drawn: inside the border, scaled uniformly by the
  // smaller of the two size ratios, centred.
  QRect PictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> mouseReleased_;
  QImage picture_;
};

// A framed box titled with its text. Its children live in an inner area
// below the title, so that the same coordinates work with and without one.
class GroupPanel : public QGroupBox {
 public:
  static constexpr QMargins kInnerMargins{4, 16, 4, 4};

  GroupPanel(const QString& title, QWidget* parent);
  QWidget* Inner() const { return inner_; }
  // Fits the inner area to the panel's size. Qt tells a hidden widget about
  // a new size only when it is shown, so the creator calls this at once.
  void FitInner();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* inner_;
};

// Watches one parent widget and moves its locked children when it is resized.
class EdgeLocks : public QObject {
 public:
  // The locks of the parent, created on first use; owned by the parent.
  static EdgeLocks& Of(QWidget* parent);

  // A locked edge keeps the distance it has now; with both edges of a
  // direction locked the child stretches, with neither it stays put.
  void Lock(QWidget* child, bool left, bool top, bool right, bool bottom);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit EdgeLocks(QWidget* parent);
  void Apply();

  struct Locked {
    QPointer<QWidget> Child;
    bool Left, Top, Right, Bottom;
    QMargins Distance;  // to the parent's edges when locked
  };
  QWidget* parent_;
  std::vector<Locked> locked_;
};

}  // namespace vundral::gui
