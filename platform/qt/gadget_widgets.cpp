#include "platform/qt/gadget_widgets.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace vundral::gui {

TextField::TextField(QWidget* parent, std::function<void()> focusLost)
    : QLineEdit(parent), focusLost_(std::move(focusLost)) {}

void TextField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (focusLost_) focusLost_();
}

NumberSpinBox::NumberSpinBox(QWidget* parent, const QLocale& locale, double minimum, double maximum,
                             int decimals, const QString& toolTip)
    : QDoubleSpinBox(parent), toolTip_(toolTip) {
  QLocale numbers = locale;
  // A German "1.5" is not fifteen with a group separator: it is refused.
  numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  setLocale(numbers);
  setDecimals(decimals);
  setRange(minimum, maximum);
  setKeyboardTracking(true);
  setToolTip(toolTip_);
  connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) { CheckText(text); });
}

bool NumberSpinBox::Parse(const QString& text, double& value) const {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return false;
  bool ok = false;
  const double parsed = locale().toDouble(trimmed, &ok);
  if (!ok || !std::isfinite(parsed)) return false;
  if (decimals() == 0 && parsed != std::floor(parsed)) return false;
  if (parsed < minimum() || parsed > maximum()) return false;
  value = parsed;
  return true;
}

QValidator::State NumberSpinBox::validate(QString& input, int& /*pos*/) const {
  double value = 0.0;
  // Never Invalid: whatever is typed stays, and is marked when it is wrong.
  return Parse(input, value) ? QValidator::Acceptable : QValidator::Intermediate;
}

double NumberSpinBox::valueFromText(const QString& text) const {
  double result = value();
  Parse(text, result);
  return result;
}

QString NumberSpinBox::textFromValue(double value) const {
  return locale().toString(value, 'f', decimals());
}

void NumberSpinBox::fixup(QString& /*input*/) const {}

void NumberSpinBox::SetValueQuietly(double value) {
  const QSignalBlocker blocker(this);
  setValue(value);
  // setValue leaves a text it considers equal alone; an invalid one goes.
  const QString text = textFromValue(this->value());
  if (lineEdit()->text() != text) lineEdit()->setText(text);
  CheckText(lineEdit()->text());
}

void NumberSpinBox::CheckText(const QString& text) {
  double value = 0.0;
  const bool valid = Parse(text, value);
  if (valid == valid_) return;
  valid_ = valid;
  // The ground turns red and the tooltip names the range, so the refusal
  // shows where the user is typing.
  setStyleSheet(valid ? QString() : QStringLiteral("QDoubleSpinBox { background: #ffb4b4; color: black; }"));
  setProperty("invalid", !valid);
  setToolTip(valid ? toolTip_ : QStringLiteral("\u26a0 ") + toolTip_);
}

void NumberSpinBox::focusOutEvent(QFocusEvent* event) {
  if (valid_) {
    QDoubleSpinBox::focusOutEvent(event);
    return;
  }
  // Qt's spin box would put the previous value back here; the wrong text
  // stays instead, marked, until the user corrects it.
  lineEdit()->event(event);
  QWidget::focusOutEvent(event);
}

PanelWidget::PanelWidget(QWidget* parent, bool sunken, std::function<void()> mouseReleased)
    : QFrame(parent), mouseReleased_(std::move(mouseReleased)) {
  if (sunken) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
  }
  // Tab only: a click keeps reporting just the release, as before.
  if (mouseReleased_) setFocusPolicy(Qt::TabFocus);
}

void PanelWidget::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  update();
}

QRect PanelWidget::PictureRect() const {
  if (picture_.isNull()) return {};
  const QRect area = contentsRect();
  const QSize fitted = picture_.size().scaled(area.size(), Qt::KeepAspectRatio);
  return {area.x() + (area.width() - fitted.width()) / 2, area.y() + (area.height() - fitted.height()) / 2,
          fitted.width(), fitted.height()};
}

void PanelWidget::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  if (!picture_.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PictureRect(), picture_);
  }
  if (hasFocus()) {
    // A swatch can have any colour, the style's focus colour included: a
    // black line with a dashed white one on it shows on every background.
    const QRect frame = contentsRect().adjusted(1, 1, -2, -2);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawRect(frame);
  }
}

void PanelWidget::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (mouseReleased_) mouseReleased_();
}

void PanelWidget::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool activates = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
  if (!mouseReleased_ || !activates || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QFrame::keyPressEvent(event);
    return;
  }
  // Taken here, so that Enter does not also reach the window's default button.
  event->accept();
  if (!event->isAutoRepeat()) mouseReleased_();
}

GroupPanel::GroupPanel(const QString& title, QWidget* parent) : QGroupBox(title, parent), inner_(new QWidget(this)) {
  FitInner();
}

void GroupPanel::FitInner() {
  const QRect inner = rect().marginsRemoved(kInnerMargins);
  inner_->setGeometry(inner.x(), inner.y(), std::max(0, inner.width()), std::max(0, inner.height()));
}

void GroupPanel::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  FitInner();
}

EdgeLocks::EdgeLocks(QWidget* parent) : QObject(parent), parent_(parent) { parent->installEventFilter(this); }

EdgeLocks& EdgeLocks::Of(QWidget* parent) {
  // No meta-object of its own, so look it up by its C++ type.
  for (QObject* child : parent->children()) {
    if (auto* existing = dynamic_cast<EdgeLocks*>(child)) return *existing;
  }
  return *new EdgeLocks(parent);  // owned by parent
}

void EdgeLocks::Lock(QWidget* child, bool left, bool top, bool right, bool bottom) {
  locked_.erase(std::remove_if(locked_.begin(), locked_.end(),
                               [&](const Locked& l) { return l.Child == child || l.Child.isNull(); }),
                locked_.end());
  if (!(left || top || right || bottom)) return;
  const QRect g = child->geometry();
  const QSize area = parent_->size();
  const QMargins distance(g.left(), g.top(), area.width() - (g.x() + g.width()),
                          area.height() - (g.y() + g.height()));
  locked_.push_back(Locked{child, left, top, right, bottom, distance});
}

bool EdgeLocks::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent_ && event->type() == QEvent::Resize) Apply();
  return false;
}

void EdgeLocks::Apply() {
  const QSize area = parent_->size();
  // One direction: both edges locked stretch; only the far edge locked
  // follows it; otherwise the near distance holds.
  auto place = [](bool nearLock, bool farLock, int nearDistance, int farDistance, int extent, int current,
                  int size, int& position, int& length) {
    length = size;
    position = current;
    if (nearLock && farLock) {
      position = nearDistance;
      length = std::max(0, extent - nearDistance - farDistance);
    } else if (farLock) {
      position = extent - farDistance - size;
    } else if (nearLock) {
      position = nearDistance;
    }
  };
  for (const Locked& l : locked_) {
    if (l.Child.isNull()) continue;
    const QRect current = l.Child->geometry();
    int x, y, w, h;
    place(l.Left, l.Right, l.Distance.left(), l.Distance.right(), area.width(), current.x(), current.width(), x, w);
    place(l.Top, l.Bottom, l.Distance.top(), l.Distance.bottom(), area.height(), current.y(), current.height(), y,
          h);
    l.Child->setGeometry(x, y, w, h);
  }
}

}  // namespace vundral::gui
