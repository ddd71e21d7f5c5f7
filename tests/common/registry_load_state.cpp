// The registry of configurable objects and the results of its last walk for
// missing ids. A program that links no model object has an empty registry at
// load and gets only this list (test_config).
#include "common/load_state.h"
#include "config/registry.h"

namespace {

using load_state::global;

[[maybe_unused]] const bool listed = load_state::addLibrary({
    "kelvara_model",
    {
        global("Object<ObjectConfigurable, 1500>::objectCount", ObjectRegistry::objectCount),
        global("Object<ObjectConfigurable, 1500>::objectOverflow", ObjectRegistry::objectOverflow),
        global("Object<ObjectConfigurable, 1500>::objects", ObjectRegistry::objects),
        global("missingIds", missingIds),
        global("missingCount", missingCount),
    },
    {},
    {},
});

}  // namespace
