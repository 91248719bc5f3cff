#include "platform/gui/QtServices.h"
#include "platform/gui/SystemColor.h"
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

namespace platform {

namespace {

QString captionOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning: return QStringLiteral("Warnung");
    case MsgDlgType::Error: return QStringLiteral("Fehler");
    case MsgDlgType::Information: return QStringLiteral("Information");
    case MsgDlgType::Confirmation: return QStringLiteral("Bestätigen");
    case MsgDlgType::Custom: break;
    }
    return QApplication::applicationName();
}

QStyle::StandardPixmap iconOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning: return QStyle::SP_MessageBoxWarning;
    case MsgDlgType::Error: return QStyle::SP_MessageBoxCritical;
    case MsgDlgType::Confirmation: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_MessageBoxInformation;
    }
}

QString buttonText(MsgDlgBtn b)
{
    switch (b) {
    case mbYes: return QStringLiteral("&Ja");
    case mbNo: return QStringLiteral("&Nein");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Abbrechen");
    case mbAbort: return QStringLiteral("&Abbrechen");
    case mbRetry: return QStringLiteral("&Wiederholen");
    case mbIgnore: return QStringLiteral("&Ignorieren");
    case mbAll: return QStringLiteral("&Alle");
    case mbNoToAll: return QStringLiteral("N&ein für alle");
    case mbYesToAll: return QStringLiteral("Ja für a&lle");
    case mbHelp: return QStringLiteral("&Hilfe");
    case mbClose: return QStringLiteral("&Schließen");
    }
    return QString();
}

// Enter, like Space, presses the focused button, whether or not it is marked
// as the default one: an information box marks none, and its OK button must
// still take the key.
class MessageDialog final : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            && !(e->modifiers() & ~Qt::KeypadModifier)) {
            button->click();
            return;
        }
        QDialog::keyPressEvent(e);
    }
};

// The widest line of a text in a font.
int widestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (QStringView line : QStringView(text).split(u'\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line.toString()));
    return widest;
}

// A message dialog whose text sits in a read-only pane: a short text looks like
// a label, a long one scrolls, so no text size can make the box unusable. The
// box is as wide as its widest line up to two thirds of the screen, so that a
// file name stays on one line; only longer lines wrap.
class QtMessages final : public MessageService {
public:
    int messageDialog(const MessageRequest& request) override
    {
        QWidget* owner = qobject_cast<QWidget*>(mainForm());
        MessageDialog dlg(owner);
        dlg.setWindowTitle(captionOf(request.type));
        auto* layout = new QVBoxLayout(&dlg);
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel(&dlg);
        icon->setPixmap(dlg.style()->standardIcon(iconOf(request.type)).pixmap(32, 32));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
        const QString text = request.displayText();
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
        const int widest = screen ? screen->availableGeometry().width() * 2 / 3 : 800;
        if (lines <= 25 && text.size() <= 2000) {
            auto* label = new QLabel(text, &dlg);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            label->setTextFormat(Qt::PlainText);
            const int natural = widestLine(label->fontMetrics(), text) + 2;
            if (natural > widest) {
                label->setWordWrap(true);
                label->setMinimumWidth(widest);
            }
            row->addWidget(label, 1);
        } else {
            auto* pane = new QPlainTextEdit(&dlg);
            pane->setReadOnly(true);
            pane->setPlainText(text);
            const int natural = widestLine(pane->fontMetrics(), text) + 2 * pane->frameWidth()
                              + pane->verticalScrollBar()->sizeHint().width() + 2 * int(pane->document()->documentMargin());
            pane->setMinimumSize(qBound(600, natural, qMax(600, widest)), 300);
            row->addWidget(pane, 1);
        }
        layout->addLayout(row);
        auto* box = new QDialogButtonBox(&dlg);
        for (MsgDlgBtn b : ButtonsOf(request.buttons)) {
            QPushButton* button = box->addButton(buttonText(b), QDialogButtonBox::ActionRole);
            const int result = ModalResultOf(b);
            button->setAutoDefault(false);
            button->setDefault(result == request.defaultResult);
            if (result == request.defaultResult)
                button->setFocus();
            QObject::connect(button, &QPushButton::clicked, &dlg, [&dlg, result] { dlg.done(result); });
        }
        layout->addWidget(box);
        dlg.adjustSize();
        // A given left and a given top are each used on their own; what is
        // not given centres the box on the main window.
        if (owner || request.left >= 0 || request.top >= 0) {
            dlg.winId();   // where the platform can, the frame is known from here on
            QRect frame(QPoint(0, 0), dlg.frameGeometry().size());
            frame.moveCenter(owner ? owner->frameGeometry().center()
                                   : screen ? screen->availableGeometry().center() : QPoint());
            QPoint place = frame.topLeft();
            if (request.left >= 0)
                place.setX(request.left);
            if (request.top >= 0)
                place.setY(request.top);
            dlg.move(place);
        }
        const int result = dlg.exec();
        return result == QDialog::Rejected ? mrCancel : result;
    }
};

class QtSound final : public SoundService {
public:
    void beep() override { QApplication::beep(); }
};

class QtClipboard final : public ClipboardService {
public:
    void setText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
    QString text() override { return QGuiApplication::clipboard()->text(); }
};

class QtScreen final : public ScreenService {
public:
    int cursor() override { return m_cursor; }
    void setCursor(int cursor) override
    {
        if (cursor == m_cursor)
            return;
        if (m_cursor != crDefault)
            QGuiApplication::restoreOverrideCursor();
        m_cursor = cursor;
        if (cursor == crSQLWait || cursor == crHourGlass)
            QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        else if (cursor != crDefault)
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    QString hint() override { return m_hint; }
    void setHint(const QString& hint) override
    {
        m_hint = hint;
        if (QWidget* w = qobject_cast<QWidget*>(mainForm()))
            w->setStatusTip(hint);
    }
    void processMessages() override { QCoreApplication::processEvents(); }

private:
    int m_cursor = crDefault;
    QString m_hint;
};

// "Text files|*.txt|All|*" becomes "Text files (*.txt);;All (*)".
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries.append(parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

// Qt's file dialog gives the columns after the name fixed widths, which
// German types ("SQL-Befehle") and dates overflow; once a folder is loaded
// they fit what they show, and the name takes the rest.
void fitColumns(QFileDialog& dlg)
{
    auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dlg.findChild<QFileSystemModel*>();
    if (!view || !model)
        return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
        int others = 0;
        for (int column = 1; column < view->header()->count(); ++column) {
            view->resizeColumnToContents(column);
            others += view->columnWidth(column);
        }
        view->setColumnWidth(0, qMax(view->header()->sectionSizeHint(0), view->viewport()->width() - others));
    });
}

// "ColorC=FFFBF0" names slot 2 and the colour value 0xFFFBF0; a line of
// another form names no slot (-1).
int CustomColorSlot(const QString& line, TColor& color)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QString name = line.left(eq).trimmed().toUpper();
    if (eq < 0 || name.size() != 6 || !name.startsWith(QLatin1String("COLOR")))
        return -1;
    const int slot = name.at(5).unicode() - 'A';
    bool ok = false;
    color = TColor(line.mid(eq + 1).trimmed().toUInt(&ok, 16) & 0xFFFFFF);
    return ok && slot >= 0 && slot < QColorDialog::customCount() ? slot : -1;
}

QString CustomColorLine(int slot, TColor color)
{
    return QStringLiteral("Color") + QChar(u'A' + slot) + QLatin1Char('=')
        + QString::number(color, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

class QtDialogs final : public DialogService {
public:
    bool openFile(FileDialogRequest& request) override
    {
        QFileDialog dlg(qobject_cast<QWidget*>(mainForm()), request.title, request.initialDir, qtFilter(request.filter));
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        fitColumns(dlg);
        if (!request.defaultExt.isEmpty())
            dlg.setDefaultSuffix(request.defaultExt.startsWith(QLatin1Char('.')) ? request.defaultExt.mid(1) : request.defaultExt);
        if (!request.fileName.isEmpty())
            dlg.selectFile(request.fileName);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return false;
        request.fileName = dlg.selectedFiles().constFirst();
        return true;
    }

    bool chooseFolder(FolderDialogRequest& request) override
    {
        // The browser starts at its root unless a folder is proposed.
        const QString start = request.folder.isEmpty() ? request.root : request.folder;
        QFileDialog dlg(qobject_cast<QWidget*>(mainForm()), request.title, start);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
        dlg.setOption(QFileDialog::ReadOnly, !request.allowCreate);
        fitColumns(dlg);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return false;
        request.folder = dlg.selectedFiles().constFirst();
        return true;
    }

    // Qt keeps the custom colours process-wide itself; they are set from the
    // request each time (a slot it does not name is white, as in the Windows
    // dialog), so the request alone decides what is offered.
    bool chooseColor(ColorDialogRequest& request) override
    {
        for (int slot = 0; slot < QColorDialog::customCount(); ++slot)
            QColorDialog::setCustomColor(slot, Qt::white);
        for (const QString& line : request.customColors) {
            TColor color = 0;
            const int slot = CustomColorSlot(line, color);
            if (slot >= 0)
                QColorDialog::setCustomColor(slot, ToQColor(color));
        }
        QColorDialog dlg(ToQColor(request.color), qobject_cast<QWidget*>(mainForm()));
        if (dlg.exec() != QDialog::Accepted)
            return false;
        request.color = FromQColor(dlg.selectedColor());
        request.customColors.clear();
        for (int slot = 0; slot < QColorDialog::customCount(); ++slot)
            request.customColors.append(CustomColorLine(slot, FromQColor(QColorDialog::customColor(slot))));
        return true;
    }
};

} // namespace

void installQtServices()
{
    static QtMessages messages;
    static QtSound sound;
    static QtClipboard clipboard;
    static QtScreen screen;
    static QtDialogs dialogs;
    installServices(Services{&messages, &sound, &clipboard, &screen, nullptr, &dialogs});
}

} // namespace platform
