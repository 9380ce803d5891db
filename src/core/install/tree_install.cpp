#include "core/install/tree_install.h"

#include "core/startup/end_with_failure.h"

namespace chromaset {

// The model tree is not part of this build yet: start-up ends a run whose lists both say
// "ALL" before anything can be selected, so these are reached only if the lists change
// between start-up and Next. They end the run as a failure rather than report success.
int16_t iccSetRegOnSelect(Session& session) {
    endWithFailure(session, "Choosing printer models in a tree is not available in this version.");
}

int16_t iccCopyOnSelect(Session& session) {
    endWithFailure(session, "Choosing printer models in a tree is not available in this version.");
}

}  // namespace chromaset
