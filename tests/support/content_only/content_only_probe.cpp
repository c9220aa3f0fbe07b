// A component type that no code refers to: only templates name it, as they name the game's monsters and
// skills. It lives in a library of its own so that the engine tests show every registered type is linked.
#include "engine/core/behaviour.h"

namespace korvane_test {

class ContentOnlyProbe : public engine::Behaviour {
    KORVANE_COMPONENT(ContentOnlyProbe, engine::Behaviour)

public:
    int power = 0;
    static void DeclareFields(engine::FieldTable<ContentOnlyProbe>& f) { f.Add("power", &ContentOnlyProbe::power); }
};

}  // namespace korvane_test
