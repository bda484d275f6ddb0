#include "platform/qt/qt_toolkit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDockWidget>
#include <QKeySequence>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QFont>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/qt/canvas_widget.h"
#include "platform/qt/gadget_widgets.h"
#include "platform/qt/keyboard_home.h"
#include "platform/qt/requesters.h"
#include "platform/qt/toolkit_window.h"

namespace vundral::gui {

namespace {

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

Qt::WindowFlags WindowFlagsFor(int style, bool dialog) {
  Qt::WindowFlags flags = dialog ? Qt::Tool : Qt::Window;
  if ((style & WindowStyle::kTitleBar) == 0) return flags | Qt::FramelessWindowHint;
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (!dialog && (style & WindowStyle::kResizable) != 0) flags |= Qt::WindowMinMaxButtonsHint;
  return flags;
}

// Radios of one parent choose among themselves: one exclusive group per
// parent, found again by its C++ type (it has no meta-object of its own).
class RadioGroup : public QButtonGroup {
 public:
  explicit RadioGroup(QWidget* parent) : QButtonGroup(parent) { setExclusive(true); }

  static RadioGroup& Of(QWidget* parent) {
    for (QObject* child : parent->children()) {
      if (auto* group = dynamic_cast<RadioGroup*>(child)) return *group;
    }
    return *new RadioGroup(parent);  // owned by parent
  }
};

// Centres the window's frame on its owner's frame, or on the screen. A window
// that was never shown has no frame yet; it will get one like its owner's.
void CentreWindow(QWidget* window) {
  QWidget* owner = window->parentWidget();
  QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  QRect area = owner != nullptr ? owner->frameGeometry() : QRect();
  if (owner == nullptr && screen != nullptr) area = screen->availableGeometry();
  QSize outer = window->frameGeometry().size();
  if (!window->testAttribute(Qt::WA_WState_Created) && owner != nullptr && owner->isVisible()) {
    outer = window->size() + (owner->frameGeometry().size() - owner->size());
  }
  window->move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

// The gadgets' sizes were laid out for a narrow dialog font. A label whose
// text is wider than its gadget in the font here is drawn condensed, and
// smaller if need be, rather than clipped; the gadgets beside it stay put.
void FitLabelText(QLabel* label) {
  label->setFont(QFont());  // back to the font it inherits
  QFont font = label->font();
  const int room = label->contentsRect().width();
  auto fits = [&](const QFont& f) { return QFontMetrics(f).horizontalAdvance(label->text()) <= room; };
  if (fits(font)) return;
  font.setStretch(QFont::Condensed);
  constexpr double kSmallest = 6.0;
  while (!fits(font) && font.pointSizeF() - 0.5 >= kSmallest) font.setPointSizeF(font.pointSizeF() - 0.5);
  label->setFont(font);
}

// Every lost focus rewrites the text of every numeric field, also of the
// field the focus has just gone to. The same text is left alone, so that
// what the focus did there stays: Tab selected the whole text (typing then
// replaces it), a click placed the cursor. A field whose text was wholly
// selected keeps it selected under a new text as well.
void SetFieldText(QLineEdit* field, const QString& text) {
  if (field->text() == text) return;
  const bool allSelected = field->hasSelectedText() && field->selectedText() == field->text();
  field->setText(text);
  if (allSelected) field->selectAll();
}

}  // namespace

QtToolkit::QtToolkit(int& argc, char** argv) {
  if (QApplication::instance() == nullptr) ownedApplication_ = std::make_unique<QApplication>(argc, argv);
  owner_ = std::make_unique<QObject>();
  clock_.start();
  RequestFile = QtFileRequester([this] { return ActiveWindowWidget(); }, words_);
  RequestColor = QtColorRequester([this] { return ActiveWindowWidget(); }, words_);
  auto windowOf = [this](Gadget parent) {
    QWidget* widget = WidgetOf(parent);
    return widget != nullptr ? widget->window() : ActiveWindowWidget();
  };
  ShowMessage = QtMessageBox(windowOf);
  AskYesNo = QtQuestion(windowOf);
}

void QtToolkit::SetWords(Translation words) { words_ = std::move(words); }

QtToolkit::~QtToolkit() {
  // A job's work may still run; its owner asked it to stop.
  for (auto& [id, thread] : jobs_) thread.join();
  jobs_.clear();
  // Windows without a parent own everything else that has a widget; they
  // must go while the application still exists.
  std::vector<QPointer<QWidget>> topLevel;
  for (const auto& [id, record] : gadgets_) {
    if (record.kind == Kind::kWindow && record.widget && record.widget->parentWidget() == nullptr) {
      topLevel.push_back(record.widget);
    }
  }
  for (const QPointer<QWidget>& window : topLevel) delete window.data();
  owner_.reset();
}

Gadget QtToolkit::Add(Record record, Gadget parent) {
  record.parent = parent;
  gadgets_.emplace(++lastGadget_, std::move(record));
  return lastGadget_;
}

Gadget QtToolkit::ParentOf(Gadget gadget) const {
  const Record* record = Find(gadget);
  return record == nullptr ? kNoGadget : record->parent;
}

const QtToolkit::Record* QtToolkit::Find(Gadget gadget) const {
  const auto it = gadgets_.find(gadget);
  return it == gadgets_.end() ? nullptr : &it->second;
}

QWidget* QtToolkit::WidgetOf(Gadget gadget) const {
  const Record* record = Find(gadget);
  return record != nullptr ? record->widget.data() : nullptr;
}

QWidget* QtToolkit::ClientOf(Gadget gadget) const {
  const Record* record = Find(gadget);
  if (record == nullptr) return nullptr;
  return record->client ? record->client.data() : record->widget.data();
}

QMenu* QtToolkit::MenuOf(Gadget menu) const {
  const Record* record = Find(menu);
  return record != nullptr ? record->menu.data() : nullptr;
}

QAction* QtToolkit::ActionOf(Gadget menuOrItem) const {
  const Record* record = Find(menuOrItem);
  if (record == nullptr) return nullptr;
  if (record->menu) return record->menu->menuAction();
  return record->action.data();
}

ToolkitWindow* QtToolkit::WindowOf(Gadget gadget) const {
  const Record* record = Find(gadget);
  if (record == nullptr || record->kind != Kind::kWindow) return nullptr;
  return static_cast<ToolkitWindow*>(record->widget.data());
}

QWidget* QtToolkit::ActiveWindowWidget() const { return QApplication::activeWindow(); }

void QtToolkit::Place(QWidget* widget, int x, int y, int width, int height) {
  widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
  widget->show();
}

void QtToolkit::Post(EventId id, Gadget source, int data) { queue_.Post(Event{id, source, data}); }

// --- creation ---

Gadget QtToolkit::CreateWindow(const std::string& title, int x, int y, int width, int height, Gadget parent,
                               int style) {
  QWidget* parentWidget = WidgetOf(parent);
  ToolkitWindow* owner = parentWidget != nullptr ? dynamic_cast<ToolkitWindow*>(parentWidget->window()) : nullptr;
  auto* window = new ToolkitWindow(owner, WindowFlagsFor(style, owner != nullptr));
  window->setWindowTitle(ToQt(title));
  const bool resizable = (style & WindowStyle::kResizable) != 0;
  if (style & WindowStyle::kMenuBar) window->menuBar();
  if (style & WindowStyle::kStatusBar) window->AddStatusBar(resizable);

  window->resize(width, height);
  if (style & WindowStyle::kClientSize) window->FitClientSize(QSize(width, height));
  if (!resizable) window->setFixedSize(window->size());

  if (style & WindowStyle::kCentered) {
    CentreWindow(window);
  } else {
    window->move(x, y);
  }

  const Gadget id = Add(Record{Kind::kWindow, style, window, window->Client(), {}, {}, {}}, parent);
  window->CloseRequested = [this, id] { Post(EventId::kWindowClose, id); };
  window->Resized = [this, id] { Post(EventId::kWindowResize, id); };
  if ((style & WindowStyle::kHidden) == 0) {
    window->show();
    // Only a shown window knows the size of its frame.
    if (style & WindowStyle::kCentered) CentreWindow(window);
  }
  return id;
}

Gadget QtToolkit::CreateLabel(const std::string& text, int x, int y, int width, int height, Gadget parent,
                              int style) {
  QWidget* client = ClientOf(parent);
  if (client == nullptr) return kNoGadget;
  auto* label = new QLabel(ToQt(text), client);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Place(label, x, y, width, height);
  FitLabelText(label);
  return Add(Record{Kind::kLabel, style, label, {}, {}, {}, {}}, parent);
}

Gadget QtToolkit::CreateTextField(const std::string& text, int x, int y, int width, int height, Gadget parent,
                                  int style) {
  QWidget* client = ClientOf(parent);
  if (client == nullptr) return kNoGadget;
  const Gadget id = NextGadget();
  auto* field = new TextField(client, [this, id] { Post(EventId::kLostFocus, id); });
  field->setText(ToQt(text));
  // Only what the user types is an action; SetText is not.
  QObject::connect(field, &QLineEdit::textEdited, field, [this, id] { Post(EventId::kAction, id); });
  Place(field, x, y, width, height);
  return Add(Record{Kind::kTextField, style, field, {}, {}, {}, {}}, parent);
}

Gadget QtToolkit::CreateButton(const std::string& text, int x, int y, int width, int height, Gadget parent,
                               int style) {
  QWidget* client = ClientOf(parent);
  if (client == nullptr) return kNoGadget;
  QAbstractButton* button = nullptr;
  if (style == ButtonStyle::kRadio) {
    auto* radio = new QRadioButton(ToQt(text), client);
    radio->setAutoExclusive(false);
    RadioGroup::Of(client).addButton(radio);
    button = radio;
  } else if (style == ButtonStyle::kCheckBox) {
    button = new QCheckBox(ToQt(text), client);
  } else {
    auto* push = new QPushButton(ToQt(text), client);
    push->setAutoDefault(false);
    if (auto* window = dynamic_cast<ToolkitWindow*>(client->window())) {
      if (style == ButtonStyle::kOk && window->OkButton.isNull()) {
        window->OkButton = push;
        push->setDefault(true);
      }
      if (style == ButtonStyle::kCancel && window->CancelButton.isNull()) window->CancelButton = push;
    }
    button = push;
  }
  // Taking the focus on a click makes a text field report its lost focus
  // before the button reports the click.
  button->setFocusPolicy(Qt::StrongFocus);
  const Gadget id = NextGadget();
  QObject::connect(button, &QAbstractButton::clicked, button, [this, id] { Post(EventId::kAction, id); });
  Place(button, x, y, width, height);
  return Add(Record{Kind::kButton, style, button, {}, {}, {}, {}}, parent);
}

Gadget QtToolkit::CreatePanel(const std::string& text, int x, int y, int width, int height, Gadget parent,
                              int style) {
  QWidget* client = ClientOf(parent);
  if (client == nullptr) return kNoGadget;
  const Gadget id = NextGadget();
  if (style == PanelStyle::kGroup) {
    auto* group = new GroupPanel(ToQt(text), client);
    Place(group, x, y, width, height);
    group->FitInner();
    // A group frame is background: gadgets created before it that overlap
    // its edge (a radio heading it) stay on top.
    group->lower();
    return Add(Record{Kind::kPanel, style, group, group->Inner(), {}, {}, {}}, parent);
  }
  const bool swatch = style == PanelStyle::kSwatch;
  auto* panel = new PanelWidget(client, style == PanelStyle::kSunken || swatch,
                                swatch ? std::function<void()>([this, id] { Post(EventId::kMouseUp, id); })
                                       : std::function<void()>());
  Place(panel, x, y, width, height);
  return Add(Record{Kind::kPanel, style, panel, {}, {}, {}, {}}, parent);
}

Gadget QtToolkit::CreateCanvas(int x, int y, int width, int height, Gadget parent, int /*style*/) {
  QWidget* client = ClientOf(parent);
  if (client == nullptr) return kNoGadget;
  const Gadget id = NextGadget();
  auto* canvas = new CanvasWidget(client, [this, id] { Post(EventId::kPaint, id); });
  canvas->CtrlWheel = [this, id](int notches) { Post(EventId::kMouseWheel, id, notches); };
  canvas->LeftMouse = [this, id](QPoint at, bool pressed) {
    queue_.Post(Event{pressed ? EventId::kMouseDown : EventId::kMouseDrag, id, 0, at.x(), at.y()});
  };
  Place(canvas, x, y, width, height);
  return Add(Record{Kind::kCanvas, 0, canvas, {}, {}, {}, {}}, parent);
}

Gadget QtToolkit::CreateMenuItem(const std::string& text, int tag, Gadget parent) {
  const Record* record = Find(parent);
  if (record == nullptr) return kNoGadget;
  if (record->kind == Kind::kWindow) {
    auto* window = static_cast<ToolkitWindow*>(record->widget.data());
    QMenu* menu = window->menuBar()->addMenu(ToQt(text));
    return Add(Record{Kind::kMenu, 0, {}, {}, menu, {}, {}}, parent);
  }
  if (record->kind != Kind::kMenu || record->menu.isNull()) return kNoGadget;
  QMenu* menu = record->menu.data();
  if (text.empty()) return Add(Record{Kind::kMenuItem, 0, {}, {}, {}, menu->addSeparator(), {}}, parent);
  QAction* action = menu->addAction(ToQt(text));
  const Gadget id = NextGadget();
  QObject::connect(action, &QAction::triggered, action, [this, id, tag] { Post(EventId::kMenuAction, id, tag); });
  return Add(Record{Kind::kMenuItem, 0, {}, {}, {}, action, {}}, parent);
}

void QtToolkit::UpdateWindowMenu(Gadget window) {
  ToolkitWindow* target = WindowOf(window);
  if (target == nullptr) return;
  // The bar has grown with its menus; the client area keeps its size.
  const int style = Find(window)->style;
  if (style & WindowStyle::kClientSize) target->FitClientSize(target->DesignClientSize());
  // Still part of building the window: it stays centred as it grows.
  if (style & WindowStyle::kCentered) CentreWindow(target);
  if (QWidget* bar = target->menuWidget()) bar->update();
}

Gadget QtToolkit::CreateTimer(int ticksPerSecond) {
  auto* timer = new QTimer(owner_.get());
  timer->setTimerType(Qt::PreciseTimer);
  timer->setInterval(std::max(1, int(std::lround(1000.0 / std::max(1, ticksPerSecond)))));
  const Gadget id = NextGadget();
  QObject::connect(timer, &QTimer::timeout, timer, [this, id] { Post(EventId::kTimerTick, id); });
  timer->start();
  return Add(Record{Kind::kTimer, ticksPerSecond, {}, {}, {}, {}, timer});
}

Gadget QtToolkit::CreateDock(const std::string& title, int width, int height, Gadget window) {
  ToolkitWindow* owner = WindowOf(window);
  if (owner == nullptr) return kNoGadget;
  auto* dock = new QDockWidget(ToQt(title), owner);
  dock->setObjectName(QStringLiteral("dock%1").arg(NextGadget()));
  // Shown and hidden by the program's own menu item only.
  dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  dock->setAllowedAreas(Qt::RightDockWidgetArea);
  auto* scroll = new QScrollArea(dock);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The arrows would scroll it: the keyboard goes to the gadgets inside only.
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* client = new QWidget(scroll);
  client->setFixedSize(width, height);
  scroll->setWidget(client);
  dock->setWidget(scroll);
  // Room for the vertical scroll bar, which appears when the window is lower.
  const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  dock->setFixedWidth(width + bar + 2);
  dock->hide();
  owner->addDockWidget(Qt::RightDockWidgetArea, dock);
  dock->hide();
  return Add(Record{Kind::kDock, height, dock, client, {}, {}, {}}, window);
}

Gadget QtToolkit::CreateNumberField(const NumberFieldSpec& shape, int x, int y, int width, int height,
                                    Gadget parent) {
  QWidget* client = ClientOf(parent);
  if (client == nullptr) return kNoGadget;
  const bool german = words_.Current == Language::kGerman;
  const QLocale locale(german ? QLocale::German : QLocale::English, german ? QLocale::Germany : QLocale::UnitedStates);
  auto* field = new NumberSpinBox(client, locale, shape.Min, shape.Max, shape.Decimals, ToQt(shape.ToolTip));
  field->setSingleStep(shape.Step);
  field->setFocusPolicy(Qt::StrongFocus);
  const Gadget id = NextGadget();
  // Only the user's changes are actions; SetNumberValue blocks the signal.
  QObject::connect(field, &QDoubleSpinBox::valueChanged, field, [this, id, field] {
    if (field->HasValidText()) Post(EventId::kAction, id);
  });
  Place(field, x, y, width, height);
  return Add(Record{Kind::kNumber, shape.Decimals, field, {}, {}, {}, {}}, parent);
}

Gadget QtToolkit::CreateProgressBar(int x, int y, int width, int height, Gadget parent) {
  QWidget* client = ClientOf(parent);
  if (client == nullptr) return kNoGadget;
  auto* bar = new QProgressBar(client);
  bar->setRange(0, 100);
  bar->setTextVisible(false);
  QSizePolicy policy = bar->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  bar->setSizePolicy(policy);
  Place(bar, x, y, width, height);
  bar->hide();
  return Add(Record{Kind::kProgress, 0, bar, {}, {}, {}, {}}, parent);
}

void QtToolkit::SetShortcut(Gadget menuItem, const std::string& keys) {
  QAction* action = ActionOf(menuItem);
  if (action == nullptr) return;
  QList<QKeySequence> sequences;
  for (const QString& key : ToQt(keys).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    sequences.push_back(QKeySequence(key.trimmed()));
  }
  action->setShortcuts(sequences);
  // From any of the program's windows, the dialogs and the dock included.
  action->setShortcutContext(Qt::ApplicationShortcut);
}

// --- state ---

void QtToolkit::SetDockShown(const Record& record, bool shown) {
  auto* dock = static_cast<QDockWidget*>(record.widget.data());
  if (dock->isVisibleTo(dock->parentWidget()) == shown) return;
  auto* window = static_cast<ToolkitWindow*>(dock->parentWidget());
  // The client area keeps its size: the window grows by the dock, and in
  // height as far as the dock's content and the screen allow.
  const QSize client = window->ClientSize();
  const QSize before = window->size();
  const QRect frameBefore = window->frameGeometry();
  dock->setVisible(shown);
  // The dock and the separator between it and the client area.
  const int extra = dock->width() + window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window);
  if (!shown) {
    window->setMinimumWidth(std::max(0, window->minimumWidth() - extra));
    window->resize(std::max(window->minimumWidth(), before.width() - extra), before.height());
    return;
  }
  window->setMinimumWidth(window->minimumWidth() + extra);
  int height = before.height();
  const int wanted = record.style + (before.height() - client.height()) + 24;
  if (QScreen* screen = window->screen()) {
    height = std::max(height, std::min(wanted, screen->availableGeometry().height() - 40));
  }
  window->resize(before.width() + extra, height);
  // A window that grew past the screen's edge moves back onto it.
  if (QScreen* screen = window->screen(); screen != nullptr && window->isVisible()) {
    const QRect area = screen->availableGeometry();
    const QSize outer = frameBefore.size() + QSize(extra, height - before.height());
    const int x = std::max(area.left(), std::min(frameBefore.left(), area.right() + 1 - outer.width()));
    const int y = std::max(area.top(), std::min(frameBefore.top(), area.bottom() + 1 - outer.height()));
    if (x != frameBefore.left() || y != frameBefore.top()) window->move(x, y);
  }
}


void QtToolkit::SetShown(Gadget gadget, bool shown) {
  const Record* record = Find(gadget);
  if (record == nullptr) return;
  if (QAction* action = ActionOf(gadget)) {
    action->setVisible(shown);
    return;
  }
  if (record->kind == Kind::kDock) {
    if (record->widget) SetDockShown(*record, shown);
    return;
  }
  QWidget* widget = record->widget.data();
  if (widget == nullptr) return;
  const bool wasActive = widget->isActiveWindow();
  widget->setVisible(shown);
  if (record->kind != Kind::kWindow) return;
  if (shown) {
    widget->raise();
    widget->activateWindow();
  } else if (QWidget* owner = widget->parentWidget(); owner != nullptr) {
    // Without a window manager nobody else would give the keyboard back to
    // the main window when a dialog goes.
    if (wasActive) owner->window()->activateWindow();
    // A dialog often goes just before a long step, during which the loop
    // takes no events. Without a compositor the X server leaves the
    // dialog's picture on the main window until the main window paints
    // itself again, so it does so now; no input is taken by this.
    QWidget* beneath = owner->window();
    beneath->repaint();
    // Qt leaves opaque children such as the preview canvas out of their
    // window's repaint; they draw their last picture themselves.
    for (const auto& [id, other] : gadgets_) {
      if (other.kind == Kind::kCanvas && other.widget && other.widget->window() == beneath) other.widget->repaint();
    }
  }
}

void QtToolkit::SetEnabled(Gadget gadget, bool enabled) {
  const Record* record = Find(gadget);
  if (record == nullptr) return;
  if (QAction* action = ActionOf(gadget)) {
    action->setEnabled(enabled);  // for a menu, its title in the bar and so the whole menu
    return;
  }
  if (record->widget) record->widget->setEnabled(enabled);
}

void QtToolkit::Show(Gadget gadget) { SetShown(gadget, true); }
void QtToolkit::Hide(Gadget gadget) { SetShown(gadget, false); }
void QtToolkit::Enable(Gadget gadget) { SetEnabled(gadget, true); }

bool QtToolkit::IsShown(Gadget gadget) {
  if (QAction* action = ActionOf(gadget)) return action->isVisible();
  QWidget* widget = WidgetOf(gadget);
  if (widget == nullptr) return false;
  return widget->isWindow() ? widget->isVisible() : widget->isVisibleTo(widget->window());
}
void QtToolkit::Disable(Gadget gadget) { SetEnabled(gadget, false); }

std::string QtToolkit::GetText(Gadget gadget) {
  const Record* record = Find(gadget);
  if (record == nullptr) return {};
  QString text;
  if (QAction* action = ActionOf(gadget)) {
    text = action->text();
  } else if (QWidget* widget = record->widget.data()) {
    if (record->kind == Kind::kWindow) {
      text = widget->windowTitle();
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      text = label->text();
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      text = field->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      text = button->text();
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      text = group->title();
    }
  }
  return text.toStdString();
}

void QtToolkit::SetText(Gadget gadget, const std::string& text) {
  const Record* record = Find(gadget);
  if (record == nullptr) return;
  const QString value = ToQt(text);
  if (QAction* action = ActionOf(gadget)) {
    action->setText(value);
  } else if (QWidget* widget = record->widget.data()) {
    if (record->kind == Kind::kWindow) {
      widget->setWindowTitle(value);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(value);
      FitLabelText(label);
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      SetFieldText(field, value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      button->setText(value);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      group->setTitle(value);
    }
  }
}

int QtToolkit::ButtonState(Gadget radio) {
  if (const Record* record = Find(radio); record != nullptr && record->kind == Kind::kMenuItem) {
    return record->action && record->action->isChecked() ? 1 : 0;
  }
  auto* button = qobject_cast<QAbstractButton*>(WidgetOf(radio));
  return button != nullptr && button->isChecked() ? 1 : 0;
}

void QtToolkit::SetButtonState(Gadget radio, int checked) {
  if (const Record* record = Find(radio); record != nullptr && record->kind == Kind::kMenuItem) {
    if (record->action) {
      record->action->setCheckable(true);
      record->action->setChecked(checked != 0);
    }
    return;
  }
  auto* button = qobject_cast<QAbstractButton*>(WidgetOf(radio));
  if (button == nullptr || !button->isCheckable()) return;
  // An exclusive group refuses to clear its checked button and clears the
  // others when one is checked; this call touches the one radio only.
  QButtonGroup* group = button->group();
  const bool exclusive = group != nullptr && group->exclusive();
  if (exclusive) group->setExclusive(false);
  button->setChecked(checked != 0);
  if (exclusive) group->setExclusive(true);
}

void QtToolkit::SetGadgetColor(Gadget panel, int red, int green, int blue) {
  QWidget* widget = WidgetOf(panel);
  if (widget == nullptr) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255),
                                            std::clamp(blue, 0, 255)));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
  widget->update();
}

void QtToolkit::SetLayout(Gadget gadget, bool left, bool top, bool right, bool bottom) {
  QWidget* widget = WidgetOf(gadget);
  if (widget == nullptr || widget->isWindow() || widget->parentWidget() == nullptr) return;
  EdgeLocks::Of(widget->parentWidget()).Lock(widget, left, top, right, bottom);
}

Size QtToolkit::ClientSize(Gadget gadget) {
  if (ToolkitWindow* window = WindowOf(gadget)) {
    const QSize size = window->ClientSize();
    return {size.width(), size.height()};
  }
  QWidget* client = ClientOf(gadget);
  if (client == nullptr) return {};
  return {client->width(), client->height()};
}

void QtToolkit::SetMinimumClientSize(Gadget window, int width, int height) {
  if (ToolkitWindow* target = WindowOf(window)) target->SetMinimumClientSize(QSize(width, height));
}

Size QtToolkit::GadgetSize(Gadget gadget) {
  QWidget* widget = WidgetOf(gadget);
  if (widget == nullptr) return {};
  const QSize size = widget->isWindow() ? widget->frameGeometry().size() : widget->size();
  return {size.width(), size.height()};
}

void QtToolkit::SetStatusText(Gadget window, const std::string& text) {
  ToolkitWindow* target = WindowOf(window);
  if (target == nullptr || target->StatusText() == nullptr) return;
  target->StatusText()->SetFullText(ToQt(text));
  target->RepaintStatusBar();
}

void QtToolkit::SetProgress(Gadget window, double fraction) {
  if (const Record* record = Find(window); record != nullptr && record->kind == Kind::kProgress) {
    auto* bar = static_cast<QProgressBar*>(record->widget.data());
    if (bar == nullptr) return;
    if (fraction < 0.0 || std::isnan(fraction)) {
      bar->hide();
    } else {
      bar->setValue(int(std::lround(std::min(fraction, 1.0) * 100.0)));
      bar->show();
    }
    return;
  }
  ToolkitWindow* target = WindowOf(window);
  if (target == nullptr || target->Progress() == nullptr) return;
  QProgressBar* progress = target->Progress();
  if (fraction < 0.0 || std::isnan(fraction)) {
    progress->hide();
  } else {
    progress->setValue(int(std::lround(std::min(fraction, 1.0) * 100.0)));
    progress->show();
  }
  target->RepaintStatusBar();
}

void QtToolkit::RequestRedraw(Gadget gadget) {
  const Record* record = Find(gadget);
  if (record == nullptr || record->widget.isNull()) return;
  if (record->kind == Kind::kCanvas) {
    // The picture comes from the program's paint handler, not from Qt.
    Post(EventId::kPaint, gadget);
    return;
  }
  record->widget->repaint();
  if (record->kind == Kind::kWindow) {
    if (QWidget* bar = static_cast<ToolkitWindow*>(record->widget.data())->menuWidget()) bar->repaint();
  }
}

void QtToolkit::SetPanelPixmap(Gadget panel, const TPixmap& pixmap) {
  auto* target = dynamic_cast<PanelWidget*>(WidgetOf(panel));
  if (target == nullptr) return;
  if (pixmap.Width() <= 0 || pixmap.Height() <= 0) {
    target->SetPicture({});
    return;
  }
  // A deep copy: the caller may change or free the pixmap afterwards.
  const QImage view(pixmap.Data(), pixmap.Width(), pixmap.Height(), qsizetype(pixmap.Stride()),
                    QImage::Format_RGBA8888);
  target->SetPicture(view.copy());
}

std::optional<double> QtToolkit::NumberValue(Gadget field) {
  auto* box = dynamic_cast<NumberSpinBox*>(WidgetOf(field));
  if (box == nullptr) return std::nullopt;
  double value = 0.0;
  if (!box->Parse(box->text(), value)) return std::nullopt;
  return value;
}

void QtToolkit::SetNumberValue(Gadget field, double value) {
  if (auto* box = dynamic_cast<NumberSpinBox*>(WidgetOf(field))) box->SetValueQuietly(value);
}

void QtToolkit::SetClientSize(Gadget window, int width, int height) {
  if (ToolkitWindow* target = WindowOf(window)) {
    target->resize(target->size() + (QSize(width, height) - target->ClientSize()));
  }
}

namespace {

// The user's configuration: ~/.config/vundral/vundral.conf on Linux
// (XDG_CONFIG_HOME moves it, as the tests do).
QSettings UserSettings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "vundral", "vundral"); }

}  // namespace

std::optional<std::string> QtToolkit::ReadSetting(const std::string& key) {
  const QVariant value = UserSettings().value(ToQt(key));
  if (!value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

void QtToolkit::WriteSetting(const std::string& key, const std::string& value) {
  UserSettings().setValue(ToQt(key), ToQt(value));
}

// --- events ---

void QtToolkit::WaitEvent() {
  while (queue_.Empty()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  current_ = queue_.Pop();
}

bool QtToolkit::PollEvent() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (queue_.Empty()) return false;
  current_ = queue_.Pop();
  return true;
}

std::int32_t QtToolkit::Millisecs() {
  // Two's-complement truncation: after 2^31 ms the clock reads negative.
  return std::int32_t(std::uint32_t(std::uint64_t(clock_.elapsed())));
}

// --- canvas ---

void QtToolkit::ActivateCanvas(Gadget canvas) {
  activeCanvas_ = dynamic_cast<CanvasWidget*>(WidgetOf(canvas));
  if (activeCanvas_) activeCanvas_->Activate();
}

void QtToolkit::SetViewport(int x, int y, int width, int height) {
  if (activeCanvas_) activeCanvas_->SetViewport(QRect(x, y, width, height));
}

void QtToolkit::ClearCanvas() {
  if (activeCanvas_) activeCanvas_->Clear();
}

void QtToolkit::DrawText(const std::string& text, int x, int y) {
  if (activeCanvas_) activeCanvas_->DrawText(ToQt(text), x, y);
}

void QtToolkit::DrawFrame(const TImage& image, int x, int y, int frame) {
  if (!activeCanvas_ || frame < 0 || frame >= image.Frames()) return;
  activeCanvas_->DrawFrame(frameCache_.Get(image, frame), x, y);
}

void QtToolkit::Present() {
  if (activeCanvas_) activeCanvas_->Present();
}

}  // namespace vundral::gui

namespace vundral::gui {

// --- the preview's view controls ---

void QtToolkit::DrawFrameScaled(const TImage& image, int x, int y, int width, int height, int frame) {
  if (!activeCanvas_ || frame < 0 || frame >= image.Frames()) return;
  const ConvertedFrame& converted = frameCache_.Get(image, frame);
  if (width == image.Width() && height == image.Height()) {
    activeCanvas_->DrawFrame(converted, x, y);
  } else {
    activeCanvas_->DrawFrameScaled(converted, x, y, width, height);
  }
}

void QtToolkit::SetMenuShortcut(Gadget item, const std::string& keys) {
  const Record* record = Find(item);
  if (record == nullptr || record->kind != Kind::kMenuItem || !record->action) return;
  QAction* action = record->action.data();
  const QKeySequence sequence(ToQt(keys), QKeySequence::PortableText);
  if (sequence.isEmpty()) return;
  const QKeyCombination combination = sequence[0];
  if ((combination.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
    // Only while the main window or one of its dialogs is active; no field
    // of theirs takes these.
    action->setShortcut(sequence);
    action->setShortcutContext(Qt::WindowShortcut);
    return;
  }
  // A plain key goes to the window of the menu bar, and the menu shows it
  // after a tab as it shows shortcuts.
  auto* menu = qobject_cast<QMenu*>(action->parent());
  QWidget* bar = menu != nullptr ? menu->parentWidget() : nullptr;  // a menu is a window of its own
  auto* window = bar != nullptr ? dynamic_cast<ToolkitWindow*>(bar->window()) : nullptr;
  if (window == nullptr) return;
  window->KeyActions[combination.toCombined()] = action;
  action->setText(action->text() + QLatin1Char('\t') + sequence.toString(QKeySequence::NativeText));
}

void QtToolkit::SetMenuCheckable(Gadget item) {
  const Record* record = Find(item);
  if (record == nullptr || record->kind != Kind::kMenuItem || !record->action) return;
  record->action->setCheckable(true);
}

void QtToolkit::SetToolTip(Gadget gadget, const std::string& text) {
  if (QWidget* widget = WidgetOf(gadget)) {
    widget->setToolTip(ToQt(text));
  } else if (QAction* action = ActionOf(gadget)) {
    action->setToolTip(ToQt(text));
  }
}

Gadget QtToolkit::CreateStatusButton(Gadget window, const std::string& text) {
  ToolkitWindow* target = WindowOf(window);
  if (target == nullptr || target->StatusText() == nullptr) return kNoGadget;
  QPushButton* button = target->AddStatusButton(ToQt(text));
  const Gadget id = NextGadget();
  QObject::connect(button, &QAbstractButton::clicked, button, [this, id] { Post(EventId::kAction, id); });
  return Add(Record{Kind::kButton, ButtonStyle::kPush, button, {}, {}, {}, {}}, window);
}

void QtToolkit::SetStatusInfo(Gadget window, const std::string& text) {
  ToolkitWindow* target = WindowOf(window);
  if (target == nullptr || target->StatusText() == nullptr) return;
  target->StatusText()->SetInfo(ToQt(text));
}

void QtToolkit::ShowStatusNote(Gadget window, const std::string& text, int milliseconds) {
  ToolkitWindow* target = WindowOf(window);
  if (target == nullptr || target->StatusText() == nullptr) return;
  // QStatusBar's temporary message hides the text and the info beside the
  // permanent widgets, and brings them back when its time is up.
  target->statusBar()->showMessage(ToQt(text), milliseconds);
}

// --- background work ---

Gadget QtToolkit::StartJob(std::function<void(const JobNews& news)> work) {
  const Gadget id = Add(Record{Kind::kJob, 0, {}, {}, {}, {}, {}});
  QObject* owner = owner_.get();  // outlives every job: the destructor joins them first
  // The job's news is queued into the GUI thread's loop, in order before its
  // end; a job that was waited for is no longer listed and posts nothing.
  JobNews news = [this, id, owner] {
    QMetaObject::invokeMethod(
        owner,
        [this, id] {
          if (jobs_.count(id) != 0) Post(EventId::kJobDone, id, kJobNews);
        },
        Qt::QueuedConnection);
  };
  jobs_.emplace(id, std::thread([this, id, owner, work = std::move(work), news = std::move(news)] {
    work(news);
    // Back on the GUI thread: the thread is joined there and the event
    // queued.
    QMetaObject::invokeMethod(
        owner,
        [this, id] {
          const auto it = jobs_.find(id);
          if (it == jobs_.end()) return;
          it->second.join();
          jobs_.erase(it);
          Post(EventId::kJobDone, id, kJobEnded);
        },
        Qt::QueuedConnection);
  }));
  return id;
}

void QtToolkit::WaitJob(Gadget job) {
  const auto it = jobs_.find(job);
  if (it == jobs_.end()) return;
  it->second.join();
  jobs_.erase(it);
}

// --- idle and the keyboard ---

void QtToolkit::SetTimerRunning(Gadget timer, bool running) {
  const Record* record = Find(timer);
  if (record == nullptr || record->kind != Kind::kTimer || !record->timer) return;
  if (record->timer->isActive() == running) return;
  if (running) {
    record->timer->start();
  } else {
    record->timer->stop();
  }
}

void QtToolkit::SetKeyboardHome(Gadget window, Gadget canvas) {
  auto* home = dynamic_cast<CanvasWidget*>(WidgetOf(canvas));
  if (home == nullptr || WindowOf(window) == nullptr || home->window() != WindowOf(window)) return;
  if (keyboardHome_ == nullptr) keyboardHome_ = new KeyboardHome(owner_.get());
  keyboardHome_->Add(home);
}

}  // namespace vundral::gui
