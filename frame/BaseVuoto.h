#pragma once
// The loading screen shown while the program starts.
#include "platform/Controls.h"
#include "platform/Form.h"

namespace velpo {

class BaseVuoto : public Form {
    Q_OBJECT
public:
    BaseVuoto();
    Label* waitLabel() const { return wait_; }

private:
    Label* wait_;
};

}  // namespace velpo
