/*
 * Holds the one shared set of text look-ups, created on first use.
 */
#include "game/data/data_texts.h"

namespace Infos {

DataTexts& DataTexts::Get() {
    static DataTexts texts;
    return texts;
}

}  // namespace Infos
