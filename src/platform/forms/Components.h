#pragma once
// The owner relation of components, which Qt lacks. A form (or a composite
// control) owns every component created for it, in creation order, while the
// Qt parent stays the visual parent: the parameter store walks an owner's
// components, so a composite control owns its inner parts and they never show
// up in the form's list. Any QObject can be a component, so standard Qt
// widgets need no subclass of their own. A component's name is its
// objectName(); its Tag is an integer kept as the dynamic property "Tag".
#include <QList>
#include <QObject>
#include <QString>

namespace platform {

// Makes owner the owner of component, appending it to the owner's list (a
// component moved from another owner leaves that owner's list). An owned
// component without a Qt parent is deleted together with its owner.
void SetOwner(QObject* component, QObject* owner);

// SetOwner, with the name given where it is not empty; answers the component
// so that a creation reads `auto* ed = Own(this, new QLineEdit(panel), name)`.
template <class T>
T* Own(QObject* owner, T* component, const QString& name = QString())
{
    if (!name.isEmpty())
        component->setObjectName(name);
    SetOwner(component, owner);
    return component;
}

// The owner of a component; null when it has none.
QObject* Owner(const QObject* component);

// The live components of an owner, in the order they were given to it.
QList<QObject*> Components(const QObject* owner);

int Tag(const QObject* component);
void SetTag(QObject* component, int tag);

} // namespace platform
