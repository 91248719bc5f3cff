/*
 * Tests the button edits for files and folders. Most tests build a TkelFileEdit or
 * TkelDirectoryEdit, show it and click the tool button of its right-hand action. They then check
 * the requests that CapturingServices recorded and the text the edit took from the queued dialog
 * answers. Pictures are checked both as stored images and as pixels grabbed from the shown button.
 * The temporary folder with its "Kunden" subfolder is made once, and the environment names listed
 * below are cleared before each test. Other tests cover who owns the dialog component and the
 * option rules of the folder dialog.
 */
#include "controls/edit/kelButtonEdit.h"

#include "CapturingServices.h"
#include "platform/forms/Components.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace kelButtonEdit;

namespace {

// Cleared in init() before each test. fileInitialFolder, fileEnvironmentStringsKeepInitialFolder
// and directoryEnvironmentStrings set TEMP, USERPROFILE or APPDATA to the temporary folder.
// Without the clearing, those values or the process's inherited ones could reach other tests and
// change the texts they expect.
const char* const environmentNames[] = {
    "ALLUSERSPROFILE", "APPDATA", "CommonProgramFiles", "CommonProgramFiles(x86)",
    "CommonProgramW6432", "LOCALAPPDATA", "ProgramData", "ProgramFiles",
    "ProgramFiles(x86)", "ProgramW6432", "TEMP", "USERPROFILE",
};

// Scans the objects tied to the right-hand action for the tool button Qt made for it. Returns null
// when none is a QToolButton, and click() turns that into a test failure.
QToolButton* buttonOf(TkelCustomButtonedEdit* edit)
{
    for (QObject* o : edit->RightButton()->associatedObjects())
        if (auto* button = qobject_cast<QToolButton*>(o))
            return button;
    return nullptr;
}

// Any kind other than "file" gives a directory edit, so the data rows that pass "dir" rely on this
// fallback.
std::unique_ptr<TkelCustomButtonedEdit> makeEdit(const QString& kind)
{
    if (kind == QLatin1String("file"))
        return std::make_unique<TkelFileEdit>();
    return std::make_unique<TkelDirectoryEdit>();
}

// Whether every opaque pixel of the picture is on the screen where the
// button draws its icon.
bool showsPicture(QToolButton* button, const QPixmap& picture)
{
    // The grab is taken as RGB32 and the picture as ARGB32, so the picture's alpha decides which
    // pixels count. Only the low 24 colour bits are compared.
    const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage pic = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QRect place(QPoint(0, 0), pic.size());
    // Assumes the icon is drawn centred on the button. For a 24 by 24 button and a 16 by 16
    // picture, the compared area runs from (4, 4) to (19, 19).
    place.moveCenter(button->rect().center());
    int compared = 0;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) {
            if (qAlpha(pic.pixel(x, y)) != 255)
                continue;
            if ((shot.pixel(place.left() + x, place.top() + y) & 0xffffff) != (pic.pixel(x, y) & 0xffffff))
                return false;
            ++compared;
        }
    // A picture with no fully opaque pixel can never count as shown.
    return compared > 0;
}

// A descendant with a dialog class of its own.
class TPickDialog : public TOpenDialog {
    Q_OBJECT
public:
    // The invokable constructor lets a dialog be built from TPickDialog::staticMetaObject.
    // descendantDialogClass checks that the component made this way is a TPickDialog named
    // "PickDialog".
    Q_INVOKABLE explicit TPickDialog(QObject* parent = nullptr) : TOpenDialog(parent) {}
};

class TPickEdit : public TkelFileEdit {
    Q_OBJECT
public:
    // Virtual calls made while the base constructors run cannot reach the DialogClass override
    // below. SetUp runs here, after they finish, so any such call inside it sees TPickDialog.
    TPickEdit() { SetUp(); }

protected:
    const QMetaObject* DialogClass() const override { return &TPickDialog::staticMetaObject; }
};

} // namespace

class tst_kelButtonEdit : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole test object. initTestCase checks it and creates "Kunden", which
    // the initial-folder rows and several dialog answers expect to exist.
    QTemporaryDir m_dir;

    // Always appends a slash, so tmp() alone gives the folder with a trailing '/'. This matches
    // how the "$TMP/" placeholder is replaced in the data rows.
    QString tmp(const QString& relative = QString()) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // The width leaves room for the button to be drawn. A failing QVERIFY inside this helper
    // returns only from the helper, not from the calling test.
    void show(QWidget* w)
    {
        w->resize(240, 26);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    // Clicks the real tool button rather than triggering the action, so the mouse path and the
    // button's enabled state are exercised. As in show(), a failing check returns only from this
    // helper.
    void click(TkelCustomButtonedEdit* edit)
    {
        QToolButton* button = buttonOf(edit);
        QVERIFY(button);
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(tmp(QStringLiteral("Kunden"))));
    }

    void init()
    {
        for (const char* name : environmentNames)
            qunsetenv(name);
    }

    // Shared rows that pass "file" or "dir" to makeEdit. Several tests reuse them through their
    // own _data slots.
    void buttonPictures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("directory") << QStringLiteral("dir");
    }

    void buttonPictures()
    {
        QFETCH(QString, kind);
        auto edit = makeEdit(kind);
        const QList<QPixmap>& images = edit->Images();
        QCOMPARE(images.size(), 3);
        for (const QPixmap& p : images) {
            QCOMPARE(p.size(), QSize(16, 16));
            const QImage image = p.toImage();
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);    // magenta corner
            QCOMPARE(qAlpha(image.pixel(5, 10)), 255); // inside the folder
        }
        // Three pairwise checks cover every pair of the three pictures.
        QVERIFY(images.at(0).toImage() != images.at(1).toImage());
        QVERIFY(images.at(0).toImage() != images.at(2).toImage());
        QVERIFY(images.at(1).toImage() != images.at(2).toImage());
    }

    void filePicturesDifferFromDirectoryPictures()
    {
        TkelFileEdit file;
        TkelDirectoryEdit dir;
        // Compared index by index, so each state's file picture must differ from the folder
        // picture of the same state.
        for (int i = 0; i < 3; ++i)
            QVERIFY(file.Images().at(i).toImage() != dir.Images().at(i).toImage());
    }

    void buttonShowsStatePicture_data() { buttonPictures_data(); }

    void buttonShowsStatePicture()
    {
        QFETCH(QString, kind);
        auto edit = makeEdit(kind);
        show(edit.get());
        QToolButton* button = buttonOf(edit.get());
        const QList<QPixmap>& images = edit->Images();

        // Picture 0 is the normal state, 2 is shown while the mouse is over the button, and 1 is
        // shown when disabled, as the steps below show.
        QVERIFY(showsPicture(button, images.at(0)));
        QVERIFY(!showsPicture(button, images.at(2)));

        // Polled, because the hover picture appears only after the enter event has been handled
        // and the button repainted.
        QTest::mouseMove(button);
        QTRY_VERIFY(showsPicture(button, images.at(2)));
        QTest::mouseMove(edit.get(), QPoint(5, 5));
        QTRY_VERIFY(showsPicture(button, images.at(0)));

        edit->setEnabled(false);
        // Checked without waiting: after setEnabled(false) the next grab must already render the
        // disabled picture.
        QVERIFY(showsPicture(button, images.at(1)));
        QVERIFY(!showsPicture(button, images.at(0)));
        edit->setEnabled(true);
        QVERIFY(showsPicture(button, images.at(0)));
    }

    void disabledButtonDoesNotReact_data() { buttonPictures_data(); }

    void disabledButtonDoesNotReact()
    {
        QFETCH(QString, kind);
        CapturingServices services;
        auto edit = makeEdit(kind);
        show(edit.get());

        // While disabled, neither a click nor a direct trigger of the action may open a dialog of
        // either kind. After enabling, one click opens exactly one.
        edit->setEnabled(false);
        click(edit.get());
        edit->RightButton()->trigger();
        QCOMPARE(services.fileDialogs.size() + services.folderDialogs.size(), 0);

        edit->setEnabled(true);
        click(edit.get());
        QCOMPARE(services.fileDialogs.size() + services.folderDialogs.size(), 1);
    }

    void fileInitialFolder_data()
    {
        QTest::addColumn<QString>("text");
        // The text's folder part becomes the initial folder only when that folder exists, whether
        // or not the file does. Otherwise the earlier "/vorher/" stays. The same holds when the
        // text has no folder part or starts with %TEMP%.
        QTest::addColumn<QString>("expected");   // "$TMP/" stands for the temporary folder
        QTest::newRow("empty text keeps the folder") << QString() << QStringLiteral("/vorher/");
        QTest::newRow("existing folder") << QStringLiteral("$TMP/Kunden/a.csv") << QStringLiteral("$TMP/Kunden/");
        QTest::newRow("existing folder, file missing") << QStringLiteral("$TMP/fehlt.csv") << QStringLiteral("$TMP/");
        QTest::newRow("missing folder") << QStringLiteral("$TMP/fehlt/a.csv") << QStringLiteral("/vorher/");
        QTest::newRow("no folder part") << QStringLiteral("a.csv") << QStringLiteral("/vorher/");
        QTest::newRow("environment name") << QStringLiteral("%TEMP%/a.csv") << QStringLiteral("/vorher/");
    }

    void fileInitialFolder()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // TEMP points at an existing folder, so the "environment name" row could find one if
        // %TEMP% were expanded. Its expected "/vorher/" shows it is not expanded in this setup.
        qputenv("TEMP", m_dir.path().toLocal8Bit());
        CapturingServices services;
        TkelFileEdit edit;
        show(&edit);
        edit.Dialog()->SetInitialDir(QStringLiteral("/vorher/"));
        // replace changes the fetched copy in place, so "$TMP/Kunden/a.csv" becomes the real
        // temporary path.
        edit.setText(text.replace(QLatin1String("$TMP/"), tmp()));

        click(&edit);

        QCOMPARE(services.fileDialogs.size(), 1);
        QCOMPARE(services.fileDialogs.at(0).initialDir, expected.replace(QLatin1String("$TMP/"), tmp()));
    }

    void fileConfirmed()
    {
        CapturingServices services;
        TkelFileEdit edit;
        show(&edit);
        edit.Dialog()->SetFilter(QStringLiteral("UDL-Dateien|*.UDL"));
        edit.Dialog()->SetTitle(QStringLiteral("Datei öffnen"));
        edit.Dialog()->SetDefaultExt(QStringLiteral("UDL"));
        edit.Dialog()->SetFileName(QStringLiteral("vorher.udl"));
        edit.setText(QStringLiteral("getippt.udl"));
        // -1 tells "event never ran" apart from "ran before any dialog was recorded", which is
        // expected as 0.
        int dialogsBeforeEvent = -1;
        edit.OnBeforeExecute = [&](QObject* sender) {
            QCOMPARE(sender, &edit);
            dialogsBeforeEvent = int(services.fileDialogs.size());
        };
        QSignalSpy changed(&edit, &QLineEdit::textChanged);
        // The queued path becomes the chosen file, as the checks of text(), FileName() and
        // textChanged below show.
        services.dialogAnswers.enqueue(tmp(QStringLiteral("Kunden/neu.udl")));

        click(&edit);

        QCOMPARE(dialogsBeforeEvent, 0);
        QCOMPARE(services.fileDialogs.size(), 1);
        const platform::FileDialogRequest& request = services.fileDialogs.at(0);
        QCOMPARE(request.filter, QStringLiteral("UDL-Dateien|*.UDL"));
        QCOMPARE(request.title, QStringLiteral("Datei öffnen"));
        QCOMPARE(request.defaultExt, QStringLiteral("UDL"));
        QCOMPARE(request.fileName, QStringLiteral("vorher.udl"));   // not taken from the text
        QCOMPARE(edit.text(), tmp(QStringLiteral("Kunden/neu.udl")));
        QCOMPARE(edit.Dialog()->FileName(), tmp(QStringLiteral("Kunden/neu.udl")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), tmp(QStringLiteral("Kunden/neu.udl")));
    }

    void cancelledChangesNothing_data() { buttonPictures_data(); }

    void cancelledChangesNothing()
    {
        QFETCH(QString, kind);
        CapturingServices services;
        auto edit = makeEdit(kind);
        show(edit.get());
        edit->setText(QStringLiteral("bleibt.sql"));
        auto* fileEdit = qobject_cast<TkelFileEdit*>(edit.get());
        if (fileEdit)
            fileEdit->Dialog()->SetFileName(QStringLiteral("vorher.sql"));
        QSignalSpy changed(edit.get(), &QLineEdit::textChanged);

        // No answer is queued, so the dialog counts as cancelled. Text, the dialog's FileName and
        // textChanged must all stay untouched.
        click(edit.get());

        QCOMPARE(services.fileDialogs.size() + services.folderDialogs.size(), 1);
        QCOMPARE(edit->text(), QStringLiteral("bleibt.sql"));
        QCOMPARE(changed.size(), 0);
        if (fileEdit)
            QCOMPARE(fileEdit->Dialog()->FileName(), QStringLiteral("vorher.sql"));
    }

    // With environment strings on, the chosen path is written as "%USERPROFILE%/Kunden/liste.csv".
    // The second click still starts in the real "Kunden/" folder, so the name is resolved again
    // when the initial folder is found. That click has no answer queued, so the text stays.
    void fileEnvironmentStringsKeepInitialFolder()
    {
        qputenv("USERPROFILE", m_dir.path().toLocal8Bit());
        CapturingServices services;
        TkelFileEdit edit;
        show(&edit);
        edit.SetUseEnvironmentStrings(true);
        edit.setText(tmp(QStringLiteral("Kunden/alt.csv")));
        services.dialogAnswers.enqueue(tmp(QStringLiteral("Kunden/liste.csv")));

        click(&edit);
        QCOMPARE(edit.text(), QStringLiteral("%USERPROFILE%/Kunden/liste.csv"));
        QCOMPARE(edit.FileName(), QStringLiteral("%USERPROFILE%/Kunden/liste.csv"));

        click(&edit);
        QCOMPARE(services.fileDialogs.size(), 2);
        QCOMPARE(services.fileDialogs.at(0).initialDir, tmp(QStringLiteral("Kunden/")));
        QCOMPARE(services.fileDialogs.at(1).initialDir, tmp(QStringLiteral("Kunden/")));
        QCOMPARE(edit.text(), QStringLiteral("%USERPROFILE%/Kunden/liste.csv"));
    }

    void fileNameKeepsBlanks()
    {
        TkelFileEdit edit;
        edit.setText(QStringLiteral("  a b.sql  "));
        // FileName() keeps leading and trailing blanks and the inner blank as typed.
        QCOMPARE(edit.FileName(), QStringLiteral("  a b.sql  "));
    }

    void fileDialogIsOwnedComponent()
    {
        QWidget form;
        // The form lists only the edit as its component. The dialog belongs to the edit, is named
        // "OpenDialog" and has the edit as its owner.
        auto* edit = platform::Own(&form, new TkelFileEdit(&form), QStringLiteral("ed_UDL"));
        TOpenDialog* dialog = edit->Dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("OpenDialog"));
        QCOMPARE(platform::Owner(dialog), edit);
        QCOMPARE(platform::Components(edit), QList<QObject*>{dialog});
        QCOMPARE(platform::Components(&form), QList<QObject*>{edit});
    }

    void descendantDialogClass()
    {
        TPickEdit edit;
        const QList<QObject*> components = platform::Components(&edit);
        QCOMPARE(components.size(), 1);
        QVERIFY(qobject_cast<TPickDialog*>(components.at(0)));
        QCOMPARE(components.at(0)->objectName(), QStringLiteral("PickDialog"));
        QCOMPARE(edit.Dialog(), components.at(0));

        // After the dialog is deleted, Dialog() builds a new one of the same descendant class.
        delete edit.Dialog();
        QVERIFY(qobject_cast<TPickDialog*>(edit.Dialog()));
    }

    void fileDialogRecreatedWhenDeleted()
    {
        CapturingServices services;
        TkelFileEdit edit;
        show(&edit);
        QPointer<TOpenDialog> first = edit.Dialog();
        first->SetFilter(QStringLiteral("SQL-Dateien|*.SQL"));

        // Deleting the dialog from outside must not leave the edit with a dangling one. The next
        // Dialog() call gives a fresh dialog with default settings (empty Filter) as the edit's
        // sole component, and clicks work with it.
        delete first.data();

        QVERIFY(first.isNull());
        TOpenDialog* second = edit.Dialog();
        QVERIFY(second);
        QCOMPARE(second->objectName(), QStringLiteral("OpenDialog"));
        QCOMPARE(second->Filter(), QString());
        QCOMPARE(platform::Components(&edit), QList<QObject*>{second});

        services.dialogAnswers.enqueue(QStringLiteral("/x/neu.sql"));
        click(&edit);
        QCOMPARE(edit.text(), QStringLiteral("/x/neu.sql"));

        // Recreated again after a second removal, not only once.
        delete second;
        QVERIFY(edit.Dialog());
    }

    void fileDialogGoesWithEdit()
    {
        // Deleting the edit must destroy its dialog exactly once.
        auto* edit = new TkelFileEdit;
        QPointer<TOpenDialog> dialog = edit->Dialog();
        QSignalSpy destroyed(dialog.data(), &QObject::destroyed);
        delete edit;
        QVERIFY(dialog.isNull());
        QCOMPARE(destroyed.size(), 1);
    }

    void directoryConfirmed_data()
    {
        QTest::addColumn<QString>("rootDir");
        QTest::addColumn<QString>("expectedRoot");
        // The root reaches the request only when that folder exists. A missing root is sent as an
        // empty string.
        QTest::newRow("no root") << QString() << QString();
        QTest::newRow("existing root") << QStringLiteral("$TMP/") << QStringLiteral("$TMP/");
        QTest::newRow("missing root") << QStringLiteral("$TMP/fehlt") << QString();
    }

    void directoryConfirmed()
    {
        QFETCH(QString, rootDir);
        QFETCH(QString, expectedRoot);
        CapturingServices services;
        TkelDirectoryEdit edit;
        show(&edit);
        edit.Dialog().SetCaption(QStringLiteral("Verzeichnis wählen"));
        // For TkelDirectoryEdit, Dialog() returns a reference, not a pointer as with TkelFileEdit.
        edit.Dialog().SetRootDir(rootDir.replace(QLatin1String("$TMP/"), tmp()));
        edit.setText(tmp(QStringLiteral("Kunden")));
        QSignalSpy changed(&edit, &QLineEdit::textChanged);
        services.dialogAnswers.enqueue(tmp(QStringLiteral("Neu")));

        click(&edit);

        QCOMPARE(services.folderDialogs.size(), 1);
        const platform::FolderDialogRequest& request = services.folderDialogs.at(0);
        QCOMPARE(request.title, QStringLiteral("Verzeichnis wählen"));
        QCOMPARE(request.root, expectedRoot.replace(QLatin1String("$TMP/"), tmp()));
        // The dialog does not start at the edit's text; the request's folder stays empty even
        // though the text names "Kunden".
        QCOMPARE(request.folder, QString());   // does not start at the text
        QCOMPARE(edit.text(), tmp(QStringLiteral("Neu")));
        QCOMPARE(changed.size(), 1);
    }

    void directoryEnvironmentStrings()
    {
        qputenv("APPDATA", m_dir.path().toLocal8Bit());
        CapturingServices services;
        TkelDirectoryEdit edit;
        show(&edit);
        edit.SetUseEnvironmentStrings(true);
        // With environment strings on, the APPDATA prefix of the answer is written back as
        // "%APPDATA%".
        services.dialogAnswers.enqueue(tmp(QStringLiteral("Kunden")));

        click(&edit);

        QCOMPARE(edit.text(), QStringLiteral("%APPDATA%/Kunden"));
    }

    void directoryNewFolderChoice_data()
    {
        QTest::addColumn<TkelBrowseOptions>("options");
        QTest::addColumn<bool>("allowCreate");
        // A new folder may be created with the default options or with bifUseNewUI alone. It may
        // not when bifNoNewFolderButton is added, or when only bifReturnOnlyFSDirs is set.
        QTest::newRow("default") << TkelDirectoryDlg::DefaultOptions << true;
        QTest::newRow("no new folder button")
            << (TkelDirectoryDlg::DefaultOptions | bifNoNewFolderButton) << false;
        QTest::newRow("old dialog style") << TkelBrowseOptions(bifReturnOnlyFSDirs) << false;
        QTest::newRow("new UI") << TkelBrowseOptions(bifUseNewUI) << true;
    }

    void directoryNewFolderChoice()
    {
        QFETCH(TkelBrowseOptions, options);
        QFETCH(bool, allowCreate);
        CapturingServices services;
        TkelDirectoryEdit edit;
        show(&edit);
        edit.Dialog().SetOptions(options);

        click(&edit);

        QCOMPARE(services.folderDialogs.size(), 1);
        QCOMPARE(services.folderDialogs.at(0).allowCreate, allowCreate);
    }

    void directoryOptionsRules_data()
    {
        QTest::addColumn<TkelBrowseOptions>("set");
        QTest::addColumn<TkelBrowseOptions>("expected");
        // Setting replaces the defaults, so an empty set stays empty. bifShareable adds
        // bifNewDialogStyle, and bifBrowseIncludeURLS adds bifBrowseIncludeFiles and bifUseNewUI.
        // Other flags pass unchanged.
        QTest::newRow("empty") << TkelBrowseOptions() << TkelBrowseOptions();
        QTest::newRow("shareable") << TkelBrowseOptions(bifShareable) << (bifShareable | bifNewDialogStyle);
        QTest::newRow("URLs") << TkelBrowseOptions(bifBrowseIncludeURLS)
                              << (bifBrowseIncludeURLS | bifBrowseIncludeFiles | bifUseNewUI);
        QTest::newRow("both") << (bifBrowseIncludeURLS | bifShareable)
                              << (bifBrowseIncludeURLS | bifBrowseIncludeFiles | bifUseNewUI | bifShareable | bifNewDialogStyle);
        QTest::newRow("others untouched") << (bifEditBox | bifValidate) << (bifEditBox | bifValidate);
    }

    void directoryOptionsRules()
    {
        QFETCH(TkelBrowseOptions, set);
        QFETCH(TkelBrowseOptions, expected);
        TkelDirectoryDlg dlg;
        QCOMPARE(dlg.Options(), bifNewDialogStyle | bifReturnOnlyFSDirs);
        dlg.SetOptions(set);
        QCOMPARE(dlg.Options(), expected);
    }

    void directoryDialogAssignmentCopies()
    {
        TkelDirectoryDlg settings;
        settings.SetCaption(QStringLiteral("Ablage"));
        settings.SetOptions(bifShareable);
        settings.SetRootDir(QStringLiteral("/daten"));
        TkelDirectoryEdit edit;

        // SetDialog copies the settings, so the later caption change on the source does not reach
        // the edit. The copied options already include the added bifNewDialogStyle.
        edit.SetDialog(settings);
        settings.SetCaption(QStringLiteral("später"));

        QCOMPARE(edit.Dialog().Caption(), QStringLiteral("Ablage"));
        QCOMPARE(edit.Dialog().Options(), bifShareable | bifNewDialogStyle);
        QCOMPARE(edit.Dialog().RootDir(), QStringLiteral("/daten"));
    }
};

QTEST_MAIN(tst_kelButtonEdit)
#include "tst_kelButtonEdit.moc"
