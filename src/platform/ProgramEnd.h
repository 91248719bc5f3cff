#pragma once
// Ending the program with an exit code from deep inside a call (a database
// connection that is gone). The request travels as an exception up to whoever
// owns the shut-down: the window's application object destroys the main window
// (closing the connection, saving the settings) and finalises the units; the
// headless mode finalises and exits with the code. It is deliberately no
// platform::Exception, so that no handler that reports errors in a box
// swallows it on the way.
namespace platform {

class ProgramTermination {
public:
    explicit ProgramTermination(int exitCode) : m_exitCode(exitCode) {}
    int ExitCode() const { return m_exitCode; }

private:
    int m_exitCode;
};

// Does not return: throws ProgramTermination with the code.
[[noreturn]] void TerminateProgram(int exitCode);

} // namespace platform
