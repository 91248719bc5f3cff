#include "forms/KelForm.h"
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QList>
#include <QPushButton>
#include <QScreen>

namespace {

// Posted by the constructor; handled only once the event loop runs.
const QEvent::Type AfterCreateEvent = QEvent::Type(QEvent::User + 200);

QList<const QMetaObject*>& returnExceptions()
{
    static QList<const QMetaObject*> classes;
    return classes;
}

} // namespace

TKelForm::TKelForm(QWidget* parent)
    : platform::TForm(parent)
{
    QCoreApplication::postEvent(this, new QEvent(AfterCreateEvent));
}

void TKelForm::customEvent(QEvent* e)
{
    if (e->type() != AfterCreateEvent) {
        platform::TForm::customEvent(e);
        return;
    }
    // Whatever was queued before the form came into being (showing it, the
    // first layout) is done before the window loads its state. Posted events
    // are sent explicitly: a nested processEvents() inside the delivery of a
    // posted event leaves the others queued.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (OnAfterCreate)
        OnAfterCreate(this);
}

void TKelForm::Loaded()
{
    platform::TForm::Loaded();
    if (MainFormSize)
        SizeLikeMainForm();
}

void TKelForm::SetDesignFont()
{
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setStyleHint(QFont::SansSerif);
    tahoma.setPixelSize(11);
    setFont(tahoma);
}

void TKelForm::SizeLikeMainForm()
{
    auto* main = qobject_cast<QWidget*>(platform::mainForm());
    if (!main || main == this)
        return;
    if (screen() && screen()->virtualSize().width() > 800)
        setGeometry(main->geometry());
    else
        SetWindowState(platform::wsMaximized);
}

void TKelForm::Activate()
{
    if (!m_firstActivated) {
        m_firstActivated = true;
        if (OnFirstActivate)
            OnFirstActivate(this);
    }
    platform::TForm::Activate();
}

bool TKelForm::DialogKey(int key, Qt::KeyboardModifiers modifiers)
{
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ActivReturn && ReturnAllowed(focusWidget())) {
        bool replaceReturn = true;
        if (OnTestReturn && focusWidget())
            OnTestReturn(this, replaceReturn);
        if (replaceReturn)
            key = Qt::Key_Tab;
    }
    return platform::TForm::DialogKey(key, modifiers);
}

void TKelForm::RegisterReturnExceptions(std::initializer_list<const QMetaObject*> classes)
{
    for (const QMetaObject* c : classes)
        if (!returnExceptions().contains(c))
            returnExceptions().append(c);
}

bool TKelForm::ReturnAllowed(const QWidget* control)
{
    if (!control)
        return true;
    for (const QMetaObject* c : std::as_const(returnExceptions()))
        if (control->metaObject()->inherits(c))
            return false;
    return true;
}

namespace KelForm {

void Initialize()
{
    returnExceptions().clear();
    TKelForm::RegisterReturnExceptions({&QPushButton::staticMetaObject});
}

void Finalize()
{
    returnExceptions().clear();
}

} // namespace KelForm
