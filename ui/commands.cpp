/*
 * Builds menus from Command rows and keeps their enablement in step with the program. StateOf
 * reduces the document and program to a CommandState. Add and AddMenu create the gadgets, disable
 * those whose rule rejects a default all-false state, and record each row. Apply later checks
 * every rule against a fresh state and sets each gadget. Run looks a command up by its tag and
 * calls its action. The lookup is linear, and when tags repeat the first row with the tag wins.
 */
#include "ui/commands.h"

#include <utility>

#include "ui/program.h"
#include "ui/view_menu.h"
#include "ui/werkbank.h"

namespace vundral::ui {
namespace {

void SetEnabled(gui::Toolkit& gui, gui::Gadget gadget, bool enabled) {
  // Menus or items that have no gadget are skipped.
  if (gadget == gui::kNoGadget) return;
  if (enabled) {
    gui.Enable(gadget);
  } else {
    gui.Disable(gadget);
  }
}

// An empty rule allows the command in every state.
bool Allows(const EnabledRule& rule, const CommandState& state) { return !rule || rule(state); }

}  // namespace

CommandState StateOf(const Program& program) {
  CommandState state;
  const Document& doc = program.Doc;
  const TWaterTexture* texture = doc.Texture();
  state.Made = texture != nullptr;
  // Only the first frame's heightmap is checked; a texture with no frames does not count as
  // filtered.
  state.Filtered = state.Made && !texture->Frame.empty() && texture->Frame.front().Heightmap != nullptr;
  state.Drawn = state.Made && texture->Image != nullptr;
  state.DialogOpen = program.DialogOpen();
  state.JobRunning = program.JobRunning();
  // A change still settling in the Werkbank can be undone as well.
  state.CanUndo = doc.History().CanUndo() || (program.Werkbank != nullptr && program.Werkbank->Settling());
  state.CanRedo = doc.History().CanRedo();
  state.Paused = program.ViewMenu != nullptr && program.ViewMenu->View.Paused;
  state.HeightsGone = doc.HeightsGone();
  return state;
}

gui::Gadget CommandTable::AddMenu(gui::Toolkit& gui, gui::Gadget parent, const std::string& text,
                                  EnabledRule enabled) {
  const gui::Gadget menu = gui.CreateMenuItem(text, 0, parent);
  // CommandState{} is all false: a rule such as s.Made starts disabled, while !s.JobRunning starts
  // enabled.
  if (!Allows(enabled, CommandState{})) gui.Disable(menu);
  menus_.push_back(MenuRow{menu, std::move(enabled)});
  return menu;
}

gui::Gadget CommandTable::Add(gui::Toolkit& gui, gui::Gadget menu, Command command) {
  const gui::Gadget item = gui.CreateMenuItem(command.Text, command.Id, menu);
  switch (command.CheckMark) {
    case Command::Mark::kNone:
      break;
    case Command::Mark::kToggle:
      gui.SetMenuCheckable(item);
      break;
    case Command::Mark::kShown:
      // kShown items start with the check mark cleared; the owner sets it later.
      gui.SetButtonState(item, 0);
      break;
  }
  if (!command.Shortcut.empty()) {
    // kProgram shortcuts work from any window, while the others work only through the main
    // window's menu.
    if (command.ShortcutKeys == Command::KeyScope::kProgram) {
      gui.SetShortcut(item, command.Shortcut);
    } else {
      gui.SetMenuShortcut(item, command.Shortcut);
    }
  }
  // Only what is disabled at the start is touched, as the items are made.
  if (!Allows(command.Enabled, CommandState{})) gui.Disable(item);
  rows_.push_back(Row{std::move(command), item});
  return item;
}

// A separator is an item with empty text and tag 0. It is not added to rows_, so Find and Apply
// never see it.
void CommandTable::AddSeparator(gui::Toolkit& gui, gui::Gadget menu) { gui.CreateMenuItem("", 0, menu); }

const Command* CommandTable::Find(int id) const {
  for (const Row& row : rows_)
    if (row.Definition.Id == id) return &row.Definition;
  return nullptr;
}

gui::Gadget CommandTable::ItemOf(int id) const {
  for (const Row& row : rows_)
    if (row.Definition.Id == id) return row.Item;
  return gui::kNoGadget;
}

bool CommandTable::Enabled(int id, const CommandState& state) const {
  const Command* command = Find(id);
  // An unknown tag counts as disabled.
  return command != nullptr && Allows(command->Enabled, state);
}

bool CommandTable::Run(int id) const {
  const Command* command = Find(id);
  // A row without an action reports false, the same as a missing tag.
  if (command == nullptr || !command->Run) return false;
  // A copy: the command may add or remove rows (a menu rebuilt) while it runs.
  const std::function<void()> run = command->Run;
  run();
  return true;
}

void CommandTable::Apply(gui::Toolkit& gui, const CommandState& state) const {
  // Items without a rule keep the state Add gave them.
  for (const MenuRow& menu : menus_)
    if (menu.Enabled) SetEnabled(gui, menu.Menu, menu.Enabled(state));
  for (const Row& row : rows_)
    if (row.Definition.Enabled) SetEnabled(gui, row.Item, row.Definition.Enabled(state));
}

}  // namespace vundral::ui
