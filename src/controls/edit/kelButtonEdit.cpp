#include "controls/edit/kelButtonEdit.h"

#include "controls/edit/PathShortening.h"
#include "lib/orn7_str.h"
#include "platform/Services.h"
#include "platform/forms/Components.h"

#include <QAction>
#include <QBitmap>
#include <QEvent>
#include <QFileInfo>
#include <QToolButton>

// The pictures live in a static library, whose resource registration the
// linker would drop: nothing refers to it. Must be outside any namespace.
static void registerButtonPictures()
{
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(kelButtonEdit);
        done = true;
    }
}

namespace kelButtonEdit {

namespace {

// The class name without namespace and without its first letter, so an
// open-file dialog is called "OpenDialog".
QString componentNameOf(const QMetaObject* cls)
{
    QString name = QString::fromLatin1(cls->className());
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    return name.mid(1);
}

QIcon buttonIcon(const QPixmap& normal, const QPixmap& disabled, const QPixmap& pressed)
{
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    icon.addPixmap(disabled, QIcon::Disabled);
    icon.addPixmap(pressed, QIcon::Active);
    icon.addPixmap(pressed, QIcon::Selected);
    return icon;
}

// The widget QLineEdit shows for an action.
QToolButton* buttonOf(QAction* action)
{
    for (QObject* o : action->associatedObjects())
        if (auto* button = qobject_cast<QToolButton*>(o))
            return button;
    return nullptr;
}

} // namespace

QList<QPixmap> LoadButtonImages(const QString& normal, const QString& disabled, const QString& hot)
{
    registerButtonPictures();
    QList<QPixmap> images;
    for (const QString& name : {normal, disabled, hot}) {
        QPixmap picture(QLatin1String(":/") + name);
        picture.setMask(picture.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
        images.append(picture);
    }
    return images;
}

// --- TOpenDialog ---------------------------------------------------------

TOpenDialog::TOpenDialog(QObject* parent) : TCommonDialog(parent) {}

bool TOpenDialog::Execute()
{
    platform::FileDialogRequest request;
    request.title = m_title;
    request.filter = m_filter;
    request.fileName = m_fileName;
    request.defaultExt = m_defaultExt;
    request.initialDir = m_initialDir;
    if (!platform::services().dialogs->openFile(request))
        return false;
    m_fileName = request.fileName;
    return true;
}

// --- TkelCustomButtonedEdit ----------------------------------------------

TkelCustomButtonedEdit::TkelCustomButtonedEdit(QWidget* parent) : QLineEdit(parent) {}

TkelCustomButtonedEdit::~TkelCustomButtonedEdit()
{
    // QWidget deletes the dialog after this part of the edit is gone; it
    // must not be re-created then.
    disconnect(m_dialogWatch);
}

void TkelCustomButtonedEdit::SetUp()
{
    m_images = CreateImages();
    Q_ASSERT(m_images.size() == 3);
    m_icon = buttonIcon(m_images.at(0), m_images.at(1), m_images.at(2));
    m_hotIcon = buttonIcon(m_images.at(2), m_images.at(1), m_images.at(2));
    if (m_dialog && m_dialog->metaObject() != DialogClass()) {
        // A descendant's SetUp replaces the dialog its base created.
        disconnect(m_dialogWatch);
        delete m_dialog.data();
    }
    if (!m_dialog)
        CreateDialog();
    if (!m_rightButton) {
        m_rightButton = addAction(m_icon, QLineEdit::TrailingPosition);
        connect(m_rightButton, &QAction::triggered, this, [this] { Execute(); });
        if (QToolButton* button = buttonOf(m_rightButton))
            button->installEventFilter(this);
    } else {
        m_rightButton->setIcon(m_icon);
    }
    m_rightButton->setEnabled(isEnabled());
}

void TkelCustomButtonedEdit::CreateDialog()
{
    const QMetaObject* cls = DialogClass();
    if (!cls)
        return;
    auto* dialog = qobject_cast<TCommonDialog*>(cls->newInstance(Q_ARG(QObject*, this)));
    Q_ASSERT_X(dialog, "CreateDialog", "DialogClass needs a TCommonDialog with an invokable (QObject*) constructor");
    if (!dialog)
        return;
    m_dialog = platform::Own(this, dialog, componentNameOf(cls));
    disconnect(m_dialogWatch);
    m_dialogWatch = connect(dialog, &QObject::destroyed, this, [this] { CreateDialog(); });
}

void TkelCustomButtonedEdit::Execute()
{
    if (!m_dialog)
        return;
    BeforeExecute();
    if (m_dialog->Execute())
        AfterExecute();
}

void TkelCustomButtonedEdit::SetChosenPath(const QString& path)
{
    setText(m_useEnvironmentStrings ? PathShortening::PathToEnvironmentStrings(path) : path);
}

void TkelCustomButtonedEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_rightButton)
        m_rightButton->setEnabled(isEnabled());
}

bool TkelCustomButtonedEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter)
        ShowHot(true);
    else if (event->type() == QEvent::Leave)
        ShowHot(false);
    return QLineEdit::eventFilter(watched, event);
}

void TkelCustomButtonedEdit::ShowHot(bool hot)
{
    m_rightButton->setIcon(hot ? m_hotIcon : m_icon);
}

// --- TkelFileEdit --------------------------------------------------------

TkelFileEdit::TkelFileEdit(QWidget* parent) : TkelCustomButtonedEdit(parent)
{
    SetUp();
}

TOpenDialog* TkelFileEdit::Dialog() const
{
    return qobject_cast<TOpenDialog*>(DialogComponent());
}

const QMetaObject* TkelFileEdit::DialogClass() const
{
    return &TOpenDialog::staticMetaObject;
}

void TkelFileEdit::BeforeExecute()
{
    // The text is taken as written: a path with environment names has no
    // existing folder, and the dialog then starts where it was.
    const QString folder = orn7_str::FilePathOf(text());
    if (!text().isEmpty() && !folder.isEmpty() && QFileInfo(folder).isDir())
        Dialog()->SetInitialDir(folder);
    if (OnBeforeExecute)
        OnBeforeExecute(this);
}

void TkelFileEdit::AfterExecute()
{
    SetChosenPath(Dialog()->FileName());
}

QList<QPixmap> TkelFileEdit::CreateImages() const
{
    return LoadButtonImages(QStringLiteral("FILE0"), QStringLiteral("FILE1"), QStringLiteral("FILE2"));
}

// --- TkelDirectoryDlg ----------------------------------------------------

void TkelDirectoryDlg::SetOptions(TkelBrowseOptions options)
{
    if (options & bifBrowseIncludeURLS)
        options |= bifBrowseIncludeFiles | bifUseNewUI;
    if (options & bifShareable)
        options |= bifNewDialogStyle;
    m_options = options;
}

bool TkelDirectoryDlg::NewFolderAllowed() const
{
    // bifUseNewUI stands for the new dialog style together with the edit box.
    return (m_options & (bifNewDialogStyle | bifUseNewUI)) && !(m_options & bifNoNewFolderButton);
}

// --- TkelDirectoryEdit ---------------------------------------------------

TkelDirectoryEdit::TkelDirectoryEdit(QWidget* parent) : TkelCustomButtonedEdit(parent)
{
    SetUp();
}

void TkelDirectoryEdit::Execute()
{
    platform::FolderDialogRequest request;
    request.title = m_directoryDlg.Caption();
    // A root that is no folder leaves the whole file system, as a root the
    // shell cannot resolve leaves the desktop.
    const QString root = m_directoryDlg.RootDir();
    if (!root.isEmpty() && QFileInfo(root).isDir())
        request.root = root;
    request.allowCreate = m_directoryDlg.NewFolderAllowed();
    if (platform::services().dialogs->chooseFolder(request))
        SetChosenPath(request.folder);
}

QList<QPixmap> TkelDirectoryEdit::CreateImages() const
{
    return LoadButtonImages(QStringLiteral("DIR0"), QStringLiteral("DIR1"), QStringLiteral("DIR2"));
}

} // namespace kelButtonEdit
