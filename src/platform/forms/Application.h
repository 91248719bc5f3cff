#pragma once
// The application object: the main form, the hint, the message loop, ending
// with an exit code, and the top-level error handling: an exception that
// reaches the event loop is shown in the platform's error box with its
// message, and the loop goes on; a program-end request (ProgramEnd.h) ends
// the loop with its exit code instead. Qt's own texts (dialogs, key names)
// come in German from Qt's translations (Debian: qt6-translations-l10n).
// The components it owns (platform::SetOwner) are released when it ends,
// last created first.
#include <QApplication>

namespace platform {

class TForm;

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // The first form the program creates; closing it ends the message loop.
    TForm* MainForm() const;
    void SetMainForm(TForm* form);

    // The hint is that of the screen service, so tests and the headless mode see it.
    QString Hint() const;
    void SetHint(const QString& hint);

    // Shows the main form and runs the message loop; answers the exit code.
    int Run();
    // Ends the message loop with the exit code; the program then destroys the
    // main form and finalises the units in its own order.
    void Terminate(int exitCode = 0);

    bool notify(QObject* receiver, QEvent* event) override;

    // The error box of the top-level error handling.
    static void ShowException(const QString& message);
};

} // namespace platform
