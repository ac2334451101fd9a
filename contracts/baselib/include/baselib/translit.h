// Latin transliteration of Ukrainian text after the national table of 2010 (Cabinet of Ministers
// resolution No. 55): "Згорани" -> "Zghorany", "Знам'янка" -> "Znamianka", "Юрій" -> "Yurii".
#pragma once

#include <string>
#include <string_view>

// Transliterates UTF-8 text. Є, Ї, Й, Ю, Я are Ye, Yi, Y, Yu, Ya at the start of a word and
// ie, i, i, iu, ia elsewhere; Г after З is "gh"; the soft sign and the apostrophe between letters
// are dropped; a capital gives a capitalised Latin group ("Щ" -> "Shch"), or an all-capital one
// inside a capitalised word ("ЩУКА" -> "SHCHUKA"). The Russian letters Ё, Ъ, Ы, Э, absent from
// the table, become io/yo, nothing, y, e. Everything else is copied unchanged.
std::string uaTranslit(std::string_view text);

// A file name made from any text: transliterated, with every character other than Latin letters,
// digits, '-', '_' and '.' replaced by '_', no leading dot, at most 200 bytes; "_" when nothing
// is left. It never contains a folder separator, so it cannot leave the folder it is put in.
std::string uaTranslitFileName(std::string_view text);
