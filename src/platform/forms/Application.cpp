#include "platform/forms/Application.h"
#include "platform/Exception.h"
#include "platform/ProgramEnd.h"
#include "platform/Services.h"
#include "platform/forms/Components.h"
#include "platform/forms/Form.h"
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace platform {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // What Qt draws itself (the file and folder dialogs, the key names of
    // shortcut texts: "Strg+C") speaks German with Qt's own translations,
    // as the system ships them; where they are missing Qt stays English.
    auto* qtTexts = new QTranslator(this);
    if (qtTexts->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTexts);
}

TApplication::~TApplication()
{
    setMainForm(nullptr);
    // The components the application owns (a program-wide dialog) go while
    // it is still the application: a window cannot outlive it.
    QList<QPointer<QObject>> owned;
    for (QObject* c : Components(this))
        owned.prepend(c);
    // One may take another with it; what is gone is skipped.
    for (const QPointer<QObject>& c : std::as_const(owned))
        delete c.data();
}

TForm* TApplication::MainForm() const
{
    return qobject_cast<TForm*>(mainForm());
}

void TApplication::SetMainForm(TForm* form)
{
    setMainForm(form);
    if (form)
        form->setAttribute(Qt::WA_QuitOnClose, true);
}

QString TApplication::Hint() const
{
    return services().screen->hint();
}

void TApplication::SetHint(const QString& hint)
{
    services().screen->setHint(hint);
}

int TApplication::Run()
{
    if (TForm* form = MainForm())
        form->show();
    return exec();
}

void TApplication::Terminate(int exitCode)
{
    exit(exitCode);
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProgramTermination& end) {
        Terminate(end.ExitCode());
    } catch (const Exception& e) {
        ShowException(e.Message());
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    }
    return false;
}

void TApplication::ShowException(const QString& message)
{
    MessageRequest box;
    box.text = message;
    box.type = MsgDlgType::Error;
    box.buttons = mbOK;
    box.defaultResult = mrOk;
    services().message->messageDialog(box);
}

} // namespace platform
