#pragma once
// The platform's frame: a reusable panel of controls that, like a form, owns
// the components created for it. Frame classes carry Q_OBJECT and live outside
// namespaces, since their class name names their saved settings.
#include <QFrame>

namespace platform {

class TFrame : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;
};

} // namespace platform
