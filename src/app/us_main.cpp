#include "app/us_main.h"
#include "app/__progbuild.h"
#include "controls/edit/kelButtonEdit.h"
#include "db/orn9_ado.h"
#include "forms/orn7_Parameter.h"
#include "lib/gui/kel_tools.h"
#include "platform/CommandLine.h"
#include "platform/Exception.h"
#include "platform/ProgramEnd.h"
#include "platform/TextFile.h"
#include "platform/forms/Action.h"
#include "platform/forms/Application.h"
#include "platform/forms/Components.h"
#include "platform/gui/LogMemo.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <limits>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

using platform::Own;

namespace {

constexpr int kSaved = 99;

// A panel of the layout; the bevelled one draws a raised edge.
QFrame* panel(QWidget* parent, bool bevel)
{
    auto* p = new QFrame(parent);
    if (bevel)
        p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return p;
}

// A file group: the edit's panel fills what the right-aligned button panel leaves.
QGroupBox* fileGroup(QWidget* parent, const QString& caption, int height, QFrame*& client, QFrame*& right, int rightWidth)
{
    auto* group = new QGroupBox(caption, parent);
    group->setFixedHeight(height);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(2, 0, 2, 2);
    row->setSpacing(0);
    client = panel(group, false);
    right = panel(group, false);
    right->setFixedWidth(rightWidth);
    row->addWidget(client, 1);
    row->addWidget(right);
    return group;
}

// A control at its designed place in its panel, owned by the window.
template <class W>
W* placed(QObject* owner, W* control, const QString& name, const QRect& geometry)
{
    control->setGeometry(geometry);
    return Own(owner, control, name);
}

// The file edits are saved with the window (tag 99) and browse with a filter.
kelButtonEdit::TkelFileEdit* fileEdit(QObject* owner, QWidget* panel, const QString& name, const QString& filter)
{
    auto* edit = placed(owner, new kelButtonEdit::TkelFileEdit(panel), name, {8, 10, 317, 21});
    edit->Dialog()->SetFilter(filter);
    platform::SetTag(edit, kSaved);
    return edit;
}

// A desktop hands over the files a user picked in any order, so a ".udl" file
// goes to the data-link edit and a ".sql" file to the script edit; any other
// file fills the edits still free, data-link edit first.
std::pair<QString, QString> StartFileEdits(const QStringList& files)
{
    QString udl, sql;
    QStringList others;
    for (const QString& file : files) {
        if (udl.isEmpty() && file.endsWith(QLatin1String(".udl"), Qt::CaseInsensitive))
            udl = file;
        else if (sql.isEmpty() && file.endsWith(QLatin1String(".sql"), Qt::CaseInsensitive))
            sql = file;
        else
            others.append(file);
    }
    for (const QString& file : std::as_const(others)) {
        if (udl.isEmpty())
            udl = file;
        else if (sql.isEmpty())
            sql = file;
    }
    return {udl, sql};
}

} // namespace

Tam_Main::Tam_Main(QWidget* parent)
    : TKelForm(parent)
{
    setObjectName(QStringLiteral("am_Main"));
    setWindowTitle(QStringLiteral("am_Main"));
    SetDesignFont();
    resize(793, 282);
    move(0, 0);

    // Created in tab order: Qt's focus chain follows creation.
    me = Own(this, new platform::TLogMemo(this), QStringLiteral("me"));

    GroupBox1 = Own(this, fileGroup(this, QStringLiteral("UDL-Datei"), 59, Panel2, Panel1, 86), QStringLiteral("GroupBox1"));
    Own(this, Panel1, QStringLiteral("Panel1"));
    Own(this, Panel2, QStringLiteral("Panel2"));
    Button1 = placed(this, new QPushButton(Panel1), QStringLiteral("Button1"), {0, 8, 75, 25});
    ed_UDL = fileEdit(this, Panel2, QStringLiteral("ed_UDL"), QStringLiteral("UDL-Dateien|*.UDL"));

    GroupBox2 = Own(this, fileGroup(this, QStringLiteral("SQL-Datei"), 62, Panel5, Panel4, 169), QStringLiteral("GroupBox2"));
    Own(this, Panel4, QStringLiteral("Panel4"));
    Own(this, Panel5, QStringLiteral("Panel5"));
    Button2 = placed(this, new QPushButton(Panel4), QStringLiteral("Button2"), {82, 10, 75, 25});
    Button3 = placed(this, new QPushButton(Panel4), QStringLiteral("Button3"), {1, 10, 75, 25});
    ed_SQL = fileEdit(this, Panel5, QStringLiteral("ed_SQL"), QStringLiteral("SQL-Dateien|*.SQL"));

    Panel3 = Own(this, panel(this, true), QStringLiteral("Panel3"));
    Panel3->setFixedHeight(44);
    bb_Exec = placed(this, new QPushButton(Panel3), QStringLiteral("bb_Exec"), {9, 10, 317, 25});

    pa_Status = Own(this, panel(this, false), QStringLiteral("pa_Status"));
    auto* statusRow = new QHBoxLayout(pa_Status);
    statusRow->setContentsMargins(8, 2, 8, 2);
    lb_Status = Own(this, new QLabel(pa_Status), QStringLiteral("lb_Status"));
    lb_AbZeile = Own(this, new QLabel(QStringLiteral("Ab Zeile:"), pa_Status), QStringLiteral("lb_AbZeile"));
    ed_AbZeile = Own(this, new QSpinBox(pa_Status), QStringLiteral("ed_AbZeile"));
    ed_AbZeile->setRange(1, std::numeric_limits<int>::max());
    ed_AbZeile->setToolTip(QStringLiteral("Der nächste Lauf beginnt mit dem Stapel, der diese Zeile enthält; "
                                          "die Stapel davor werden nicht ausgeführt. Danach gilt wieder Zeile 1."));
    lb_AbZeile->setBuddy(ed_AbZeile);
    cb_Meldungen = Own(this, new QCheckBox(QStringLiteral("Servermeldungen"), pa_Status), QStringLiteral("cb_Meldungen"));
    cb_Meldungen->setToolTip(QStringLiteral("Protokolliert, was der Server außer Fehlern meldet (Hinweise, PRINT, "
                                            "Warnungen), und die betroffenen Zeilen je Stapel."));
    platform::SetTag(cb_Meldungen, kSaved);
    bb_Abbrechen = Own(this, new QPushButton(pa_Status), QStringLiteral("bb_Abbrechen"));
    statusRow->addWidget(lb_Status, 1);
    statusRow->addWidget(lb_AbZeile);
    statusRow->addWidget(ed_AbZeile);
    statusRow->addWidget(cb_Meldungen);
    statusRow->addWidget(bb_Abbrechen);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget* top : {static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(GroupBox2), static_cast<QWidget*>(Panel3)})
        column->addWidget(top);
    column->addWidget(me, 1);
    column->addWidget(pa_Status);
    setTabOrder(me, Button1);
    setTabOrder(Button1, ed_UDL);
    setTabOrder(ed_UDL, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, ed_SQL);
    setTabOrder(ed_SQL, bb_Exec);
    setTabOrder(bb_Exec, ed_AbZeile);
    setTabOrder(ed_AbZeile, cb_Meldungen);
    setTabOrder(cb_Meldungen, bb_Abbrechen);

    par = Own(this, new TornParameter, QStringLiteral("par"));
    par->TagInclusive = kSaved;
    par->TagExclusive = 0;
    par->FormPosSizeSave = true;
    par->OnBeforeLaden = [this](QObject* s) { parBeforeLaden(s); };
    par->OnAfterLaden = [this](QObject* s) { parAfterLaden(s); };

    const auto action = [this](const QString& name, const QString& caption, void (Tam_Main::*handler)(QObject*)) {
        auto* a = Own(this, new platform::TAction(this), name);
        a->SetCaption(caption);
        a->OnExecute = [this, handler](QObject* s) { (this->*handler)(s); };
        return a;
    };
    ax_Verbinden = action(QStringLiteral("ax_Verbinden"), QStringLiteral("Verbinden"), &Tam_Main::ax_VerbindenExecute);
    ax_SQLExec = action(QStringLiteral("ax_SQLExec"), QStringLiteral("SQL Ausführen"), &Tam_Main::ax_SQLExecExecute);
    ax_Anzeigen = action(QStringLiteral("ax_Anzeigen"), QStringLiteral("Anzeigen"), &Tam_Main::ax_AnzeigenExecute);
    ax_Bearbeiten = action(QStringLiteral("ax_Bearbeiten"), QStringLiteral("Bearbeiten"), &Tam_Main::ax_BearbeitenExecute);
    ax_Abbrechen = action(QStringLiteral("ax_Abbrechen"), QStringLiteral("Abbrechen"), &Tam_Main::ax_AbbrechenExecute);
    ax_Abbrechen->SetShortCut(QKeySequence(Qt::Key_Escape));
    ax_Abbrechen->SetEnabled(false);
    addAction(ax_Abbrechen);
    platform::BindAction(Button1, ax_Verbinden);
    platform::BindAction(Button3, ax_Bearbeiten);
    platform::BindAction(Button2, ax_Anzeigen);
    platform::BindAction(bb_Exec, ax_SQLExec);
    platform::BindAction(bb_Abbrechen, ax_Abbrechen);

    con = Own(this, new platform::TADOConnection(this), QStringLiteral("con"));
    con->BeforeConnect = [this](QObject* s) { conBeforeConnect(s); };
    con->AfterConnect = [this](QObject* s) { conAfterConnect(s); };
    con->BeforeDisconnect = [this](QObject* s) { conBeforeDisconnect(s); };
    con->AfterDisconnect = [this](QObject* s) { conAfterDisconnect(s); };
    cmd = Own(this, new platform::TADOCommand(this), QStringLiteral("cmd"));
    cmd->Connection = con;

    OnResize = [this](QObject* s) { KelFormResize(s); };
    // The saved state is loaded while the window is created, not from the
    // after-create event: restored before the first showing, the window
    // appears where it was (or centred, or at the small-screen size) at once
    // instead of jumping there after it has been drawn.
    KelFormAfterCreate(this);
}

Tam_Main::~Tam_Main()
{
    // A destructor must not throw: what fails here can only be shown.
    try {
        Destroy();
    } catch (const platform::Exception& e) {
        platform::TApplication::ShowException(e.Message());
    } catch (const std::exception& e) {
        platform::TApplication::ShowException(QString::fromUtf8(e.what()));
    } catch (const platform::ProgramTermination&) {
        // The program is ending already.
    }
    // The connection's events refer to the window, whose parts go first.
    con->BeforeConnect = con->AfterConnect = con->BeforeDisconnect = con->AfterDisconnect = nullptr;
    OnResize = nullptr;
}

void Tam_Main::closeEvent(QCloseEvent* e)
{
    // The connection is in use until the running batch returns: the run is
    // cancelled and the window closes when it has stopped.
    if (m_running) {
        e->ignore();
        m_closeAfterRun = true;
        con->Cancel();
        return;
    }
    TKelForm::closeEvent(e);
    if (e->isAccepted())
        Destroy();
}

void Tam_Main::Destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    KelFormDestroy(this);
}

void Tam_Main::KelFormAfterCreate(QObject*)
{
    m_loading = true;
    par->Laden();
    cmd->CommandTimeout = 0;
}

void Tam_Main::SetStartFiles(const QStringList& files)
{
    const auto [udl, sql] = StartFileEdits(files);
    if (!udl.isEmpty())
        ed_UDL->setText(udl);
    if (!sql.isEmpty())
        ed_SQL->setText(sql);
}

void Tam_Main::KelFormDestroy(QObject*)
{
    con->Close();
    par->Speichern();
}

// Each keeps to its right the margin it has to its left.
void Tam_Main::KelFormResize(QObject*)
{
    // On the first showing the form hears of its size before the layouts
    // (its own, then the groups') have given the panels theirs.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(GroupBox2)})
        w->layout()->activate();
    for (QWidget* w : {static_cast<QWidget*>(ed_UDL), static_cast<QWidget*>(ed_SQL), static_cast<QWidget*>(bb_Exec)})
        w->resize(w->parentWidget()->width() - 2 * w->x(), w->height());
}

void Tam_Main::parBeforeLaden(QObject*)
{
    SetPosition(platform::poDesktopCenter);
    setWindowTitle(platform::ProgramBaseName() + QLatin1Char(' ') + __progbuild::ProgrammVersion());
    me->Clear();
}

void Tam_Main::parAfterLaden(QObject*)
{
    m_loading = false;
}

void Tam_Main::conBeforeConnect(QObject*)
{
    ax_Verbinden->SetEnabled(false);
    // A refused open fires no after-connect event; without this the button
    // would stay off for good. The check runs once the open has returned.
    QTimer::singleShot(0, this, [this] {
        if (!con->Connected())
            ax_Verbinden->SetEnabled(true);
    });
}

void Tam_Main::conAfterConnect(QObject*)
{
    me->AppendLine(app::ConnectedLine(con));
    ax_Verbinden->SetEnabled(true);
    ax_Verbinden->SetCaption(QStringLiteral("Trennen"));
}

void Tam_Main::conBeforeDisconnect(QObject*)
{
    me->AppendLine(app::DisconnectedLine(con));
}

void Tam_Main::conAfterDisconnect(QObject*)
{
    ax_Verbinden->SetEnabled(true);
    ax_Verbinden->SetCaption(QStringLiteral("Verbinden"));
}

void Tam_Main::ax_VerbindenExecute(QObject*)
{
    if (m_loading)
        return;
    if (con->Connected())
        con->Close();
    else if (!ed_UDL->text().isEmpty())
        orn9_ado::UDLVerbinden(con, ed_UDL->text(), true);
}

void Tam_Main::ax_SQLExecExecute(QObject*)
{
    // Line 1 is the plain run, which logs nothing about where it began.
    m_runner.SetFromLine(ed_AbZeile->value() > 1 ? ed_AbZeile->value() : 0);
    m_runner.SetMessages(cb_Meldungen->isChecked());
    con->ResetCancel();
    con->WhileExecuting = [this] { WhileRunning(); };
    m_running = true;
    ax_Abbrechen->SetEnabled(true);
    // However the run ends (a failed batch travels on as an error).
    const auto ended = qScopeGuard([this] {
        m_running = false;
        // A start line counts for one run: a later one must not skip
        // batches the user has forgotten about.
        ed_AbZeile->setValue(1);
        ax_Abbrechen->SetEnabled(false);
        con->WhileExecuting = nullptr;
        if (m_closeAfterRun)
            QTimer::singleShot(0, this, &QWidget::close);
    });
    m_runner.ax_SQLExecExecute();
}

void Tam_Main::ax_AbbrechenExecute(QObject*)
{
    if (m_running)
        con->Cancel();
}

void Tam_Main::Progress(const app::RunProgress& progress)
{
    lb_Status->setText(progress.Text());
    if (progress.state == app::RunProgress::Running)
        QCoreApplication::processEvents();
}

void Tam_Main::WhileRunning()
{
    m_runner.FlushLog();
    Progress(m_runner.Progress());
}

void Tam_Main::ax_AnzeigenExecute(QObject*)
{
    const QString file = ed_SQL->text();
    if (kel_tools::DateiVorhanden(file, true))
        me->SetText(platform::ReadTextFile(file));
}

void Tam_Main::ax_BearbeitenExecute(QObject*)
{
    const QString file = ed_SQL->text();
    if (kel_tools::DateiVorhanden(file, true))
        kel_tools::ornDateiStarten(file, true);
}

QString Tam_Main::UDLFileName()
{
    return ed_UDL->text();
}

QString Tam_Main::SQLFileName()
{
    return ed_SQL->text();
}

void Tam_Main::AppendLog(const app::ScriptLog& log)
{
    me->BeginUpdate();
    log.ForEachLine([this](QStringView line) { me->AppendLine(line); });
    me->EndUpdate();
}

void Tam_Main::SetRunActionsEnabled(bool enabled)
{
    for (platform::TAction* a : {ax_SQLExec, ax_Verbinden, ax_Anzeigen})
        a->SetEnabled(enabled);
}

namespace us_main {

int RunMainWindow(platform::TApplication& application, const QStringList& files)
{
    auto* am_Main = new Tam_Main;
    am_Main->SetStartFiles(files);
    application.SetMainForm(am_Main);
    const int exitCode = application.Run();
    // Closing the window ended the loop, or a program-end request did; either
    // way the window goes now, with its destroy handling if it has not run.
    application.SetMainForm(nullptr);
    delete am_Main;
    return exitCode;
}

} // namespace us_main
