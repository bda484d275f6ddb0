// The program's menu commands as one table: each row is a command's tag,
// text, shortcut, when it can be given and what it does. The menus are made
// from the rows in order, a chosen item runs its row, and the enablement of
// every item is computed from its row alone, against one CommandState.
// TMenu (Datei, Textur, the Werkbank's items) and TViewMenu (the view
// controls) only add rows; neither enables nor dispatches on its own.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui.h"

namespace vundral::ui {

struct Program;

// What the enablement of the commands reads, as plain values. StateOf
// gathers them from the document (the texture, its heights, the value
// history) and from what is not the document's: the dialogs, the job in the
// background, the preview's pause, a Werkbank change still settling.
struct CommandState {
  bool Made = false;        // a texture exists
  bool Filtered = false;    // its heights are filtered
  bool Drawn = false;       // its picture is drawn
  bool DialogOpen = false;  // one of the settings dialogs is open
  bool JobRunning = false;  // a save or export runs in the background
  bool CanUndo = false;     // the Werkbank's value history
  bool CanRedo = false;
  bool Paused = false;      // the preview stands still
  // The texture on screen holds its image alone while the Werkbank makes
  // its new heights (Document::HeightsGone).
  bool HeightsGone = false;
};

CommandState StateOf(const Program& program);

// When a command or menu can be chosen; empty: always.
using EnabledRule = std::function<bool(const CommandState&)>;

struct Command {
  enum class KeyScope {
    kProgram,  // from any of the program's windows (gui::Toolkit::SetShortcut)
    kWindow,   // while the main window is active (gui::Toolkit::SetMenuShortcut)
  };
  enum class Mark {
    kNone,
    kToggle,  // a check mark the item turns on and off itself
    kShown,   // a check mark its owner sets, starting clear
  };
  Command(int id, std::string text, std::function<void()> run)
      : Id(id), Text(std::move(text)), Run(std::move(run)) {}
  Command&& Keys(std::string keys, KeyScope scope = KeyScope::kProgram) && {
    Shortcut = std::move(keys);
    ShortcutKeys = scope;
    return std::move(*this);
  }
  Command&& Marked(Mark mark) && {
    CheckMark = mark;
    return std::move(*this);
  }
  Command&& When(EnabledRule rule) && {
    Enabled = std::move(rule);
    return std::move(*this);
  }

  int Id = 0;  // the tag a menu action carries
  std::string Text;
  std::string Shortcut;  // "" for none
  KeyScope ShortcutKeys = KeyScope::kProgram;
  Mark CheckMark = Mark::kNone;
  EnabledRule Enabled;
  std::function<void()> Run;
};

class CommandTable {
 public:
  // A menu of the window's bar, or of another menu.
  gui::Gadget AddMenu(gui::Toolkit& gui, gui::Gadget parent, const std::string& text, EnabledRule enabled = {});
  // Makes the command's item at the end of the menu; it starts as the rule
  // says for a program that has made nothing yet.
  gui::Gadget Add(gui::Toolkit& gui, gui::Gadget menu, Command command);
  void AddSeparator(gui::Toolkit& gui, gui::Gadget menu);

  // Runs the command with this tag; false when there is none.
  bool Run(int id) const;
  // Enables and disables every menu and item by its rule.
  void Apply(gui::Toolkit& gui, const CommandState& state) const;
  // What Apply sets: visit(gadget, enabled) for every menu and item that
  // has a rule. Allocates nothing, so that the tests can check it under
  // failing allocations too.
  template <class Visit>
  void VisitEnablement(const CommandState& state, Visit&& visit) const {
    for (const MenuRow& menu : menus_)
      if (menu.Enabled && menu.Menu != gui::kNoGadget) visit(menu.Menu, menu.Enabled(state));
    for (const Row& row : rows_)
      if (row.Definition.Enabled && row.Item != gui::kNoGadget) visit(row.Item, row.Definition.Enabled(state));
  }

  const Command* Find(int id) const;
  gui::Gadget ItemOf(int id) const;
  bool Enabled(int id, const CommandState& state) const;

 private:
  struct Row {
    Command Definition;
    gui::Gadget Item = gui::kNoGadget;
  };
  struct MenuRow {
    gui::Gadget Menu = gui::kNoGadget;
    EnabledRule Enabled;
  };
  std::vector<Row> rows_;
  std::vector<MenuRow> menus_;
};

}  // namespace vundral::ui
