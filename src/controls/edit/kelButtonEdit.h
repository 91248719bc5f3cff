#pragma once
// Single-line edits with a browse button inside their right end: TkelFileEdit
// picks a file through the open-file dialog, TkelDirectoryEdit a folder through
// the folder browser. Both can write the chosen path with environment-variable
// names in place of well-known folders.
//
// The buttoned edit of the platform is a QLineEdit with one trailing action:
// its icon carries the normal, disabled and pressed pictures, and the edit
// swaps in the brighter picture while the mouse is over the button, which
// QLineEdit's own button does not do. A disabled edit disables the action, so
// neither a click nor a trigger reaches Execute.
//
// C++ cannot call a descendant's CreateImages or DialogClass from the base
// constructor, so each concrete edit calls SetUp() at the end of its own
// constructor; a further descendant that overrides either calls it again.
//
// Dialogs go through platform::services().dialogs, so the window, the
// headless mode and the tests each decide how they are shown. A modal dialog
// already keeps the program's other windows disabled while it is open.
#include "platform/forms/Form.h"

#include <QFlags>
#include <QIcon>
#include <QLineEdit>
#include <QList>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QAction;

namespace kelButtonEdit {

// The three button pictures (normal, disabled, hot) from the program's
// resources, magenta (255, 0, 255) made transparent.
QList<QPixmap> LoadButtonImages(const QString& normal, const QString& disabled, const QString& hot);

// A dialog component an edit can own and run.
class TCommonDialog : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Shows the dialog; true when the user confirmed it.
    virtual bool Execute() = 0;
};

// The open-file dialog as a component: its settings stay between two runs,
// and FileName holds the last chosen file.
class TOpenDialog : public TCommonDialog {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TOpenDialog(QObject* parent = nullptr);

    // Pairs "description|pattern", divided by "|", e.g. "UDL-Dateien|*.UDL".
    QString Filter() const { return m_filter; }
    void SetFilter(const QString& filter) { m_filter = filter; }
    QString Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    QString InitialDir() const { return m_initialDir; }
    void SetInitialDir(const QString& folder) { m_initialDir = folder; }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& fileName) { m_fileName = fileName; }
    QString DefaultExt() const { return m_defaultExt; }
    void SetDefaultExt(const QString& ext) { m_defaultExt = ext; }

    bool Execute() override;

private:
    QString m_filter, m_title, m_initialDir, m_fileName, m_defaultExt;
};

// Abstract: it has no pictures of its own.
class TkelCustomButtonedEdit : public QLineEdit {
    Q_OBJECT
public:
    ~TkelCustomButtonedEdit() override;

    // Runs the browse dialog; what the button does.
    virtual void Execute();

    bool UseEnvironmentStrings() const { return m_useEnvironmentStrings; }
    void SetUseEnvironmentStrings(bool use) { m_useEnvironmentStrings = use; }

    // The image list: normal, disabled, hot.
    const QList<QPixmap>& Images() const { return m_images; }
    // The right button.
    QAction* RightButton() const { return m_rightButton; }

protected:
    explicit TkelCustomButtonedEdit(QWidget* parent);

    // Builds the images, the dialog component and the right button.
    void SetUp();

    // The class of the dialog component; a TCommonDialog descendant with a
    // Q_INVOKABLE constructor taking the parent. None in the base.
    virtual const QMetaObject* DialogClass() const { return nullptr; }
    virtual void BeforeExecute() {}
    // Called after the user confirmed the dialog.
    virtual void AfterExecute() {}
    virtual QList<QPixmap> CreateImages() const = 0;

    TCommonDialog* DialogComponent() const { return m_dialog; }
    // Puts a chosen path into the text, with environment names when wanted.
    void SetChosenPath(const QString& path);

    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateDialog();
    void ShowHot(bool hot);

    QList<QPixmap> m_images;
    QIcon m_icon;
    QIcon m_hotIcon;
    QAction* m_rightButton = nullptr;
    QPointer<TCommonDialog> m_dialog;
    QMetaObject::Connection m_dialogWatch;
    bool m_useEnvironmentStrings = false;
};

class TkelFileEdit : public TkelCustomButtonedEdit {
    Q_OBJECT
public:
    explicit TkelFileEdit(QWidget* parent = nullptr);

    // Owned by the edit and named "OpenDialog"; re-created when removed.
    TOpenDialog* Dialog() const;
    // The text as typed: neither trimmed nor expanded.
    QString FileName() const { return text(); }

    // Called just before the dialog is shown.
    platform::TNotifyEvent OnBeforeExecute;

protected:
    const QMetaObject* DialogClass() const override;
    // The folder of the text becomes the initial folder when it exists.
    void BeforeExecute() override;
    void AfterExecute() override;
    QList<QPixmap> CreateImages() const override;
};

enum TkelBrowseOption : unsigned {
    bifBrowseForComputer = 1u << 0,
    bifBrowseForPrinter = 1u << 1,
    bifBrowseIncludeFiles = 1u << 2,
    bifBrowseIncludeURLS = 1u << 3,
    bifDontGoBelowDomain = 1u << 4,
    bifEditBox = 1u << 5,
    bifNewDialogStyle = 1u << 6,
    bifNoNewFolderButton = 1u << 7,
    bifNoTranslateTargets = 1u << 8,
    bifReturnFSAncestors = 1u << 9,
    bifReturnOnlyFSDirs = 1u << 10,
    bifShareable = 1u << 11,
    bifStatusText = 1u << 12,
    bifUAHint = 1u << 13,
    bifUseNewUI = 1u << 14,
    bifValidate = 1u << 15,
};
Q_DECLARE_FLAGS(TkelBrowseOptions, TkelBrowseOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TkelBrowseOptions)

// The settings of the folder browser; copying copies all of them.
class TkelDirectoryDlg {
public:
    static constexpr TkelBrowseOptions DefaultOptions{bifNewDialogStyle | bifReturnOnlyFSDirs};

    // The text shown above the folder tree.
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }
    TkelBrowseOptions Options() const { return m_options; }
    // Options that need another one bring it along.
    void SetOptions(TkelBrowseOptions options);
    // The folder at the root of the tree; empty: the whole file system.
    QString RootDir() const { return m_rootDir; }
    void SetRootDir(const QString& folder) { m_rootDir = folder; }

    // Whether the browser offers to create a folder: only the new dialog
    // style has that button, and only without bifNoNewFolderButton.
    bool NewFolderAllowed() const;

private:
    QString m_caption;
    TkelBrowseOptions m_options = DefaultOptions;
    QString m_rootDir;
};

class TkelDirectoryEdit : public TkelCustomButtonedEdit {
    Q_OBJECT
public:
    explicit TkelDirectoryEdit(QWidget* parent = nullptr);

    TkelDirectoryDlg& Dialog() { return m_directoryDlg; }
    const TkelDirectoryDlg& Dialog() const { return m_directoryDlg; }
    void SetDialog(const TkelDirectoryDlg& settings) { m_directoryDlg = settings; }

    // Shows the folder browser; it does not start at the folder in the text.
    void Execute() override;

protected:
    QList<QPixmap> CreateImages() const override;

private:
    TkelDirectoryDlg m_directoryDlg;
};

} // namespace kelButtonEdit
