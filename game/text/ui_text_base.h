#pragma once
// One text in all 19 languages. The column order is the language index kept in the account record
// (User.Language): 0 korean, 1 english, 2 japanese, ... 18 turkey.
#include <array>
#include <string>

#include "engine/core/fields.h"

namespace Infos {

struct UIText_Base {
    static constexpr int LanguageCount = 19;

    std::string korean;
    std::string english;
    std::string japanese;
    std::string indonesia;
    std::string taiwan;
    std::string germany;
    std::string france;
    std::string spain;
    std::string thailand;
    std::string portugal;
    std::string china;
    std::string vietnam;
    std::string italy;
    std::string russia;
    std::string netherlands;
    std::string sweden;
    std::string poland;
    std::string norway;
    std::string turkey;

    // The column names in language-index order (the field names of the tables).
    static const std::array<const char*, LanguageCount>& LanguageNames();

    // The column of that language index; nullptr outside 0 to 18.
    const std::string* Column(int language) const;
    std::string* Column(int language);

    // The column of the player's language; "" for an index outside 0 to 18, and "" with the error
    // "Local" logged while there is no account record.
    std::string GetText() const;

    // Row classes declare the 19 columns first, then their key.
    template <class T>
    static void DeclareLanguageFields(engine::FieldTable<T>& f) {
        f.template Add<std::string>("korean", &T::korean);
        f.template Add<std::string>("english", &T::english);
        f.template Add<std::string>("japanese", &T::japanese);
        f.template Add<std::string>("indonesia", &T::indonesia);
        f.template Add<std::string>("taiwan", &T::taiwan);
        f.template Add<std::string>("germany", &T::germany);
        f.template Add<std::string>("france", &T::france);
        f.template Add<std::string>("spain", &T::spain);
        f.template Add<std::string>("thailand", &T::thailand);
        f.template Add<std::string>("portugal", &T::portugal);
        f.template Add<std::string>("china", &T::china);
        f.template Add<std::string>("vietnam", &T::vietnam);
        f.template Add<std::string>("italy", &T::italy);
        f.template Add<std::string>("russia", &T::russia);
        f.template Add<std::string>("netherlands", &T::netherlands);
        f.template Add<std::string>("sweden", &T::sweden);
        f.template Add<std::string>("poland", &T::poland);
        f.template Add<std::string>("norway", &T::norway);
        f.template Add<std::string>("turkey", &T::turkey);
    }
    static void DeclareFields(engine::FieldTable<UIText_Base>& f) { DeclareLanguageFields(f); }
};

}  // namespace Infos
