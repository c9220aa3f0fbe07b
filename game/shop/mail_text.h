#pragma once
// The text a mail shows for its title or message.
#include <string>

namespace mail_text {

// A text beginning with "#" names an interface text of the mail table (the "#"s dropped), shown in the
// player's language; a name that is no key shows empty. Any other text is shown as it comes, a later "#"
// included ("Season #3").
std::string MailText(const std::string& text);

}  // namespace mail_text
