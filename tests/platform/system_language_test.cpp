// The device language from a desktop locale, and the enumeration's names.
#include <gtest/gtest.h>

#include "platform/device/system_language.h"

namespace platform {
namespace {

// Checks the language look-ups against fixed tables, without touching the machine's own locale.
// Here each locale string goes through LanguageFromLocale, and a mismatch prints the name of the
// language it gave; the second test takes the enumeration through its names and back. Region,
// encoding and modifier do not matter for most rows, but Chinese needs the region or script: TW,
// HK and Hant give traditional, CN, SG and Hans simplified, and a bare zh plain Chinese.
TEST(SystemLanguage, LocalesMapToTheEnumeration) {
    const struct {
        const char* locale;
        SystemLanguage language;
    } cases[] = {
        {"ko_KR.UTF-8", SystemLanguage::Korean},
        {"pt_BR", SystemLanguage::Portuguese},
        {"pt_PT.UTF-8", SystemLanguage::Portuguese},
        {"zh_TW", SystemLanguage::ChineseTraditional},
        {"zh_HK.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh-Hant-TW", SystemLanguage::ChineseTraditional},
        {"zh_CN.GB2312", SystemLanguage::ChineseSimplified},
        {"zh_SG", SystemLanguage::ChineseSimplified},
        {"zh-Hans", SystemLanguage::ChineseSimplified},
        {"zh", SystemLanguage::Chinese},
        {"en_US.UTF-8", SystemLanguage::English},
        {"EN_gb", SystemLanguage::English},
        {"ja_JP.eucJP", SystemLanguage::Japanese},
        {"de_AT@euro", SystemLanguage::German},
        {"es_MX", SystemLanguage::Spanish},
        {"nb_NO.UTF-8", SystemLanguage::Norwegian},
        {"nn_NO", SystemLanguage::Norwegian},
        {"sr_RS@latin", SystemLanguage::SerboCroatian},
        {"hr_HR", SystemLanguage::SerboCroatian},
        {"he_IL", SystemLanguage::Hebrew},
        {"iw_IL", SystemLanguage::Hebrew},
        {"id_ID", SystemLanguage::Indonesian},
        {"et_EE", SystemLanguage::Estonian},
        {"fo_FO", SystemLanguage::Faroese},
        {"eu_ES", SystemLanguage::Basque},
        {"uk_UA.UTF-8", SystemLanguage::Ukrainian},
        {"vi_VN", SystemLanguage::Vietnamese},
        {"C", SystemLanguage::Unknown},
        {"C.UTF-8", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"xx_YY", SystemLanguage::Unknown},
        {"ga_IE", SystemLanguage::Unknown},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(LanguageFromLocale(row.locale), row.language)
            << row.locale << " gave " << SystemLanguageName(LanguageFromLocale(row.locale));
    }
}

TEST(SystemLanguage, HasItsFortyThreeValuesByName) {
    // Unknown is the last value, so 0 to 42 makes the forty-three, and the loop below may cast
    // each number in that range.
    EXPECT_EQ(static_cast<int>(SystemLanguage::Unknown), 42);
    for (int value = 0; value <= 42; ++value) {
        const auto language = static_cast<SystemLanguage>(value);
        // The round trip also shows that names are distinct: if two values shared one, at least
        // one of them would come back as the other.
        EXPECT_EQ(SystemLanguageFromName(SystemLanguageName(language)), language) << value;
    }
    EXPECT_EQ(SystemLanguageName(SystemLanguage::Korean), "Korean");
    EXPECT_EQ(SystemLanguageName(SystemLanguage::Vietnamese), "Vietnamese");
    EXPECT_EQ(SystemLanguageName(SystemLanguage::ChineseTraditional), "ChineseTraditional");
    // Names are matched with their case, and a name that does not match gives no value rather than
    // Unknown.
    EXPECT_EQ(SystemLanguageFromName("korean"), std::nullopt);
}

}  // namespace
}  // namespace platform
