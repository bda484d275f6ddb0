// Qt's own dialogs in the German program read German only: the save
// requester, the question before replacing files, the colour dialog, and the
// message of a failed save, read through their widgets' texts.
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <fstream>

#include "app_fixture.h"
#include "platform/qt/requesters.h"

namespace vundral::app {
namespace {

// Every text a dialog shows: title, labels, buttons, group titles, the
// entries of its lists and the tooltips of its tool buttons.
QStringList TextsOf(QWidget* dialog) {
  // The title comes first; empty texts from widgets without a label or tooltip are dropped at the
  // end.
  QStringList texts{dialog->windowTitle()};
  for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) texts << button->text() << button->toolTip();
  for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) texts << group->title();
  for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
  }
  if (auto* message = qobject_cast<QMessageBox*>(dialog)) texts << message->text();
  texts.removeAll(QString());
  return texts;
}

QStringList WithoutMnemonics(QStringList texts) {
  // Removing the '&' mnemonic markers lets "&Speichern" match "Speichern" in the checks.
  for (QString& text : texts) text.remove(QLatin1Char('&'));
  return texts;
}

// English words of Qt's dialogs and of the C library's reasons.
const char* const kEnglish[] = {
    "Look in",  "File name", "Files of type", "Cancel", "&Save", "Save", "&Open", "Back", "Detail View",
    "List View", "Create New Folder", "Basic colors", "Custom colors", "Pick Screen Color", "&Red", "&Green",
    "&Blue", "&Yes", "&No", "already exists", "No such file", "directory", "Permission denied", "Select Color",
};

// Asserting a non-empty list keeps a dialog whose texts could not be read from passing with
// nothing checked. Each text fails when it contains any English word as a substring.
void ExpectGermanOnly(const QStringList& texts, const char* what) {
  ASSERT_FALSE(texts.isEmpty()) << what;
  for (const QString& text : texts) {
    for (const char* english : kEnglish) {
      EXPECT_FALSE(text.contains(QLatin1String(english))) << what << ": \"" << text.toStdString() << "\"";
    }
  }
}

class GermanDialogsTest : public AppTest {
 protected:
  // The scripted requesters are replaced with the real Qt ones, parented to the main window, so
  // the tests see Qt's own dialogs and the words the program hands them.
  GermanDialogsTest() {
    // Every message and question is parented to the main window, whatever gadget asked.
    auto windowOf = [this](gui::Gadget) -> QWidget* { return MainWindow(); };
    gui.RequestFile = gui::QtFileRequester([this] { return MainWindow(); }, gui.Words());
    gui.RequestColor = gui::QtColorRequester([this] { return MainWindow(); }, gui.Words());
    gui.ShowMessage = gui::QtMessageBox(windowOf);
    gui.AskYesNo = gui::QtQuestion(windowOf);
  }

  // A small texture of 16 by 16 pixels and 2 frames. The helper ends with the draw dialog active.
  void MakeTexture() {
    Choose("&Textur", "&Wasser");
    ASSERT_TRUE(WaitActive(Water().WaterWindow));
    TypeInto(Water().WaterWidthField.Gadget, "16");
    TypeInto(Water().WaterHeightField.Gadget, "16");
    TypeInto(Water().WaterFramesField.Gadget, "2");
    Click(Button(Widget(Water().WaterWindow), "Weiter"));
    ASSERT_TRUE(WaitActive(Blur().BlurWindow));
    Click(Button(Widget(Blur().BlurWindow), "Weiter"));
    ASSERT_TRUE(WaitActive(Draw().DrawWindow));
  }

  // Datei > Strip Speichern with name typed into Qt's save requester; the
  // requester's texts are kept, and then is called for the next dialog.
  void SaveStripTyping(const std::string& name, std::function<void(QWidget*)> then) {
    // The callback runs inside the file dialog's own loop, after the program has opened it.
    const auto requester = WhenModalOpens([&, then](QWidget* widget) {
      auto* dialog = qobject_cast<QFileDialog*>(widget);
      ASSERT_NE(dialog, nullptr);
      requesterTexts = TextsOf(dialog);
      // Path("") is the test folder, so the file lands where the test reads it.
      dialog->setDirectory(QString::fromStdString(Path("")));
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(name));
      // The next watcher must exist before Save is clicked, because the following dialog opens
      // while the click is being handled.
      if (then) nextInspected = WhenModalOpens(then);
      dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
    });
    Choose("&Datei", "&Strip Speichern...");
    EXPECT_TRUE(*requester) << "the save requester opened";
  }

  QStringList requesterTexts;
  std::shared_ptr<bool> nextInspected;
};

TEST_F(GermanDialogsTest, SaveRequesterAndTheQuestionBeforeReplacingAFile) {
  MakeTexture();
  Click(Button(Widget(Draw().DrawWindow), "Fertig"));
  // An existing file with known bytes makes the save ask before replacing it.
  std::ofstream(Path("wave.png")) << "keep";

  QStringList question;
  SaveStripTyping("wave.png", [&](QWidget* dialog) {
    question = TextsOf(dialog);
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    // Answering "Nein" must leave the file as it was; the last check reads it back.
    box->button(QMessageBox::No)->click();
  });
  // nextInspected is set only inside the requester's callback, so it is checked for null first.
  ASSERT_TRUE(nextInspected && *nextInspected) << "the question came";
  ExpectGermanOnly(requesterTexts, "save requester");
  const QStringList requester = WithoutMnemonics(requesterTexts);
  for (const char* german : {"Speichern", "Abbrechen", "Dateiname:", "Suchen in:"}) {
    EXPECT_TRUE(requester.contains(QString::fromUtf8(german))) << german << " in " << requester.join(" | ").toStdString();
  }
  ExpectGermanOnly(question, "question");
  EXPECT_TRUE(WithoutMnemonics(question).contains(QStringLiteral("Ja")) &&
              WithoutMnemonics(question).contains(QStringLiteral("Nein")))
      << question.join(" | ").toStdString();
  // The texts are joined, so the sentence is found whichever label of the box holds it.
  EXPECT_TRUE(question.join(u' ').contains(QStringLiteral("\"wave.png\" gibt es bereits")))
      << question.join(" | ").toStdString();
  std::ifstream kept(Path("wave.png"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep") << "\"Nein\" writes nothing";
}

TEST_F(GermanDialogsTest, ColourDialog) {
  MakeTexture();
  QStringList texts;
  const auto inspected = WhenModalOpens([&](QWidget* dialog) {
    texts = TextsOf(dialog);
    // Rejecting closes the colour dialog without choosing a colour.
    qobject_cast<QDialog*>(dialog)->reject();
  });
  // A click on the ambient swatch opens the colour requester.
  QTest::mouseClick(Widget(Draw().DrawAmbientSwatch), Qt::LeftButton);
  Settle();
  ASSERT_TRUE(*inspected);
  ExpectGermanOnly(texts, "colour dialog");
  EXPECT_TRUE(WithoutMnemonics(texts).contains(QStringLiteral("Grundfarben"))) << texts.join(" | ").toStdString();
}

TEST_F(GermanDialogsTest, AFailedSaveIntoAMissingFolderGivesTheReasonInGerman) {
  MakeTexture();
  Click(Button(Widget(Draw().DrawWindow), "Fertig"));
  QStringList message;
  // The requester's folder vanishes while it is open: the save fails.
  const std::string folder = Path("gone");
  std::filesystem::create_directory(folder);
  const auto requester = WhenModalOpens([&](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(QString::fromStdString(folder));
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("wave.png"));
    // The folder goes after the dialog has entered it, so the later write cannot find it.
    std::filesystem::remove(folder);
    // Registered before the click, because the failure message opens while Save is being handled.
    nextInspected = WhenModalOpens([&](QWidget* box) {
      message = TextsOf(box);
      qobject_cast<QDialog*>(box)->accept();
    });
    dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
    // Should Qt's dialog stay open on a folder that is gone, accepting it ends its loop with the
    // typed name, so the program still tries the save.
    if (dialog->isVisible()) static_cast<QDialog*>(dialog)->accept();
  });
  Choose("&Datei", "&Strip Speichern...");
  ASSERT_TRUE(*requester);
  ASSERT_TRUE(nextInspected && *nextInspected) << "a message came";
  // The test's folder is named after the test, in English words.
  for (QString& text : message) text.replace(QString::fromStdString(Path("")), QStringLiteral("/ordner/"));
  // After the replacement, only the dialog's own words remain to be checked for English.
  ExpectGermanOnly(message, "message");
  const QString text = message.join(u' ');
  // The reason is the C library's "no such file or directory", which must appear in German.
  EXPECT_TRUE(text.contains(QStringLiteral("konnte nicht gespeichert werden: Datei oder Verzeichnis nicht gefunden.")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Verzeichnis")) || text.contains(QStringLiteral("Ordner")))
      << text.toStdString();
}

}  // namespace
}  // namespace vundral::app
