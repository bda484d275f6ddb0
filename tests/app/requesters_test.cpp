// Qt's own requesters as the program opens them, read through their widgets.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <set>

#include "app_fixture.h"
#include "io/image_io.h"
#include "platform/qt/requesters.h"

namespace vundral::app {
namespace {

// Replaces the fixture's file requester with the Qt one, so the draw dialog's load button opens a
// real QFileDialog that the test drives through its child widgets.
class RequestersTest : public AppTest {
 protected:
  RequestersTest() {
    gui.RequestFile = gui::QtFileRequester([this] { return MainWindow(); }, gui.Words());
  }

  void WritePicture(const std::string& name) {
    TPixmap pixels(4, 4);
    ASSERT_TRUE(SavePixmapAsPng(pixels, Path(name), 5, ExecutionContext{}).Ok());  // the content decides, not the name
  }
};

// The names the file dialog lists in its folder, once it has read it.
std::set<std::string> ListedFiles(QFileDialog* dialog) {
  // Relies on the object names Qt gives the widgets of its own, non-native file dialog; if the
  // list isn't found, the empty set makes the later comparison fail.
  auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
  std::set<std::string> names;
  if (list == nullptr) return names;
  // The folder's model fills in asynchronously, so wait up to 3 s for a first row; on timeout the
  // set stays empty.
  if (!QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }, 3000)) return names;
  const QAbstractItemModel* model = list->model();
  for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
    const QModelIndex index = model->index(row, 0, list->rootIndex());
    // Files the name filter rejects may stay in the list greyed out instead of hidden, so only
    // enabled rows count as listed.
    if (model->flags(index) & Qt::ItemIsEnabled) names.insert(model->data(index).toString().toStdString());
  }
  return names;
}

TEST_F(RequestersTest, ThePictureRequesterListsAndOpensJpegAndUpperCaseNames) {
  // Mixed extensions and letter cases; notes.txt must not be listed because it is not a picture.
  for (const char* name : {"a.jpeg", "B.PNG", "c.jpg", "D.Bmp", "e.JPEG"}) WritePicture(name);
  std::ofstream(Path("notes.txt")) << "no picture";
  ASSERT_NO_FATAL_FAILURE(OpenDrawDialog());

  std::set<std::string> listed;
  bool openEnabled = false;
  // The callback runs while the modal dialog is open; the result is dereferenced at the end to
  // prove the callback ran at all.
  const auto inspected = WhenModalOpens([&](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(QString::fromStdString(Path("")));
    listed = ListedFiles(dialog);
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("e.JPEG"));
    QPushButton* open = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open);
    openEnabled = open->isEnabled();
    // Rejecting when Open is disabled still ends the modal loop, so the test fails on its
    // expectations instead of hanging.
    if (openEnabled) {
      open->click();
    } else {
      dialog->reject();
    }
  });
  // This click opens the modal requester, which is where the callback above runs.
  Click(Button(Widget(Draw().DrawWindow), "Laden"));
  ASSERT_TRUE(*inspected);
  EXPECT_EQ(listed, (std::set<std::string>{"a.jpeg", "B.PNG", "c.jpg", "D.Bmp", "e.JPEG"}));
  EXPECT_TRUE(openEnabled) << "an upper-case .JPEG name can be opened";
  ASSERT_NE(program.ReferenceImage, nullptr) << "the picture chosen is loaded";
  EXPECT_EQ(program.ReferenceImage->Width(), 4);
}

}  // namespace
}  // namespace vundral::app
