/*
 * Keeps the owner relation in two places: a dynamic property on the component holds a guarded
 * pointer to its owner, and a hidden ComponentList child of the owner holds guarded pointers to
 * its components in order. SetOwner updates both, taking the component out of its previous owner's
 * list first. Components reads that list and skips entries whose objects are already deleted. Tag
 * is a plain dynamic property, so an unset Tag reads 0.
 */
#include "platform/forms/Components.h"
#include <QPointer>
#include <QVariant>

namespace platform {

namespace {

const char* const ownerProperty = "_ornOwner";
const char* const tagProperty = "Tag";

// Kept as a hidden child of the owner, so that the list lives and dies with it.
class ComponentList final : public QObject {
    Q_OBJECT
public:
    explicit ComponentList(QObject* owner) : QObject(owner) {}
    ~ComponentList() override
    {
        // Components with a Qt parent go with that parent; the others are ours.
        for (const QPointer<QObject>& c : std::as_const(entries))
            if (c && !c->parent())
                delete c.data();
    }

    QList<QPointer<QObject>> entries;
};

ComponentList* listOf(const QObject* owner)
{
    // Direct children only, so a list belonging to a child that is itself an owner is not taken
    // for this owner's.
    return owner ? owner->findChild<ComponentList*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void SetOwner(QObject* component, QObject* owner)
{
    // Owning again by the same owner moves the component to the end; for example, owning c1, c2,
    // then c1 again gives the list c2, c1.
    if (ComponentList* before = listOf(Owner(component)))
        before->entries.removeAll(component);
    // A guarded pointer, so Owner answers null once the owner is deleted; a null owner also clears
    // the property.
    component->setProperty(ownerProperty, QVariant::fromValue(QPointer<QObject>(owner)));
    if (!owner)
        return;
    ComponentList* list = listOf(owner);
    if (!list)
        list = new ComponentList(owner);
    list->entries.append(component);
}

QObject* Owner(const QObject* component)
{
    return component ? component->property(ownerProperty).value<QPointer<QObject>>().data() : nullptr;
}

QList<QObject*> Components(const QObject* owner)
{
    QList<QObject*> result;
    if (const ComponentList* list = listOf(owner))
        for (const QPointer<QObject>& c : list->entries)
            if (c)
                result.append(c.data());
    return result;
}

int Tag(const QObject* component)
{
    return component->property(tagProperty).toInt();
}

void SetTag(QObject* component, int tag)
{
    component->setProperty(tagProperty, tag);
}

} // namespace platform

#include "Components.moc"
