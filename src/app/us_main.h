#pragma once
// The main window: the data-link file and the script file, connect and
// disconnect, show, edit and run the script, and the log pane below. The file
// names and the window placement are kept in the section "Tam_Main" of the
// settings file (the edits tagged 99).
//
// The window is the script runner's host in the desktop program; the headless
// mode (HeadlessRun.h) is the other one.
//
// Destroy handling (close the connection, save the settings) runs once: when
// the window closes, so that a failing save reaches whoever closed it (in the
// program the top-level error box), or else when the window is deleted
// without having been closed (the program ending after a lost connection),
// where an error can only be shown.
#include "app/ScriptRunner.h"
#include "forms/KelForm.h"

class QCheckBox;
class QCloseEvent;
class QFrame;
class QGroupBox;
class QLabel;
class QSpinBox;
class QPushButton;
class TornParameter;

namespace kelButtonEdit {
class TkelFileEdit;
}
namespace platform {
class TAction;
class TApplication;
class TLogMemo;
} // namespace platform

class Tam_Main : public TKelForm, public app::ScriptHost {
    Q_OBJECT
public:
    explicit Tam_Main(QWidget* parent = nullptr);
    ~Tam_Main() override;

    // Components, top to bottom, owned by the window.
    QGroupBox* GroupBox1;
    QFrame* Panel1;
    QPushButton* Button1;
    QFrame* Panel2;
    kelButtonEdit::TkelFileEdit* ed_UDL;
    QGroupBox* GroupBox2;
    QFrame* Panel4;
    QPushButton* Button3;
    QPushButton* Button2;
    QFrame* Panel5;
    kelButtonEdit::TkelFileEdit* ed_SQL;
    QFrame* Panel3;
    QPushButton* bb_Exec;
    platform::TLogMemo* me;
    // Below the log: where a run stands, the line to start from, cancel.
    QFrame* pa_Status;
    QLabel* lb_Status;
    QLabel* lb_AbZeile;
    QSpinBox* ed_AbZeile;
    // Log the server's notices, PRINT texts and rows changed; kept with the
    // window's settings (tag 99).
    QCheckBox* cb_Meldungen;
    QPushButton* bb_Abbrechen;

    TornParameter* par;
    platform::TADOConnection* con;
    platform::TADOCommand* cmd;
    platform::TAction* ax_Verbinden;
    platform::TAction* ax_SQLExec;
    platform::TAction* ax_Anzeigen;
    platform::TAction* ax_Bearbeiten;
    // Escape or "Abbrechen" while a script runs: the running statement is
    // cancelled at the server and the run stops before its next batch.
    platform::TAction* ax_Abbrechen;

    // True from the start of the load of the saved state until its end. The
    // load runs at the end of the constructor, before the first showing.
    bool Loading() const { return m_loading; }
    // The data-link file and script to show instead of the remembered ones.
    void SetStartFiles(const QStringList& files);

    void KelFormAfterCreate(QObject* Sender);
    void KelFormDestroy(QObject* Sender);
    void KelFormResize(QObject* Sender);
    void parBeforeLaden(QObject* Sender);
    void parAfterLaden(QObject* Sender);
    void conBeforeConnect(QObject* Sender);
    void conAfterConnect(QObject* Sender);
    void conBeforeDisconnect(QObject* Sender);
    void conAfterDisconnect(QObject* Sender);
    void ax_VerbindenExecute(QObject* Sender);
    void ax_SQLExecExecute(QObject* Sender);
    void ax_AnzeigenExecute(QObject* Sender);
    void ax_BearbeitenExecute(QObject* Sender);
    void ax_AbbrechenExecute(QObject* Sender);
    bool Running() const { return m_running; }

    // The run's host side.
    QString UDLFileName() override;
    QString SQLFileName() override;
    platform::TADOConnection* Connection() override { return con; }
    platform::TADOCommand* Command() override { return cmd; }
    void AppendLog(const app::ScriptLog& log) override;
    void SetRunActionsEnabled(bool enabled) override;
    bool WantsProgress() override { return true; }
    void Progress(const app::RunProgress& progress) override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // KelFormDestroy, at most once.
    void Destroy();
    // While a script runs: the log so far and the status shown, input taken
    // (Escape, "Abbrechen").
    void WhileRunning();

    app::ScriptRunner m_runner{*this};
    bool m_loading = false;
    bool m_destroyed = false;
    bool m_running = false;
    bool m_closeAfterRun = false;
};

namespace us_main {

// The window program after the units' start-up: creates the main window as
// the application's main form, runs the message loop until it closes or a
// program-end request ends it, and destroys the window. Answers the exit code.
// Files named on the command line (data-link file, then script) take the
// place of the ones the settings remember.
int RunMainWindow(platform::TApplication& application, const QStringList& files = {});

} // namespace us_main
