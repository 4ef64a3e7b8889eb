#include "platform/DisplayScale.h"

namespace velpo {

bool prepareDisplayScale(const QString& requested, QString* error) {
    Q_UNUSED(requested);
    Q_UNUSED(error);
    return true;
}

}  // namespace velpo
