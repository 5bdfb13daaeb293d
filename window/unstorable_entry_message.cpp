/*
 * Turns an Unstorable reason into a message that names the box to change. For an entry that is too
 * long it names the longest field. For a character the file cannot store, or one that lands on a
 * line end, placeOf maps the 1-based entry position back to a field and a position in it, and
 * describe names the character.
 */
#include "window/unstorable_entry_message.h"

#include "core/entry_cipher.h"

#include <QCoreApplication>

namespace ostrane {

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(UnstorableEntry)
};

// The length of the " : " separator that sits between fields in the entry line.
constexpr int kSeparatorLength = 3;

// Where a 1-based position of the entry line falls: in a field, or in the separator after one.
struct Place {
    QString field;
    int position = 0; // within the field; 0 when in the separator after it
};

// Example with program length 5 and user length 4: positions 1–5 are the program name and 6–8 its
// separator. Position 10 becomes 10−5−3 = 2, so it is User Name position 2.
Place placeOf(int position, int programLength, int userLength)
{
    const QString program = Tr::tr("Program Name");
    const QString user = Tr::tr("User Name");
    if (position <= programLength)
        return {program, position};
    position -= programLength;
    if (position <= kSeparatorLength)
        return {program, 0};
    position -= kSeparatorLength;
    if (position <= userLength)
        return {user, position};
    position -= userLength;
    if (position <= kSeparatorLength)
        return {user, 0};
    return {Tr::tr("Password"), position - kSeparatorLength};
}

// A space is named in words. C0 and C1 control characters are given only by their code, such as
// U+0009, since they cannot be shown. Any other character is quoted, followed by its code, which
// is padded to at least four uppercase hex digits.
QString describe(char32_t character)
{
    if (character == U' ')
        return Tr::tr("a space");
    const QString code = QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
    if (character < 0x20 || (character >= 0x7F && character < 0xA0))
        return Tr::tr("the control character %1").arg(code);
    return QStringLiteral("\"%1\" (%2)").arg(QString::fromUcs4(&character, 1), code);
}

// On equal lengths the earlier field wins: Program Name, then User Name, then Password.
QString longestField(int programLength, int userLength, int passwordLength)
{
    if (programLength >= userLength && programLength >= passwordLength)
        return Tr::tr("Program Name");
    return userLength >= passwordLength ? Tr::tr("User Name") : Tr::tr("Password");
}

} // namespace

QString unstorableEntryMessage(const Unstorable &why, int programLength, int userLength, int passwordLength)
{
    switch (why.kind) {
    case Unstorable::Kind::TooLong:
        return Tr::tr("This entry is %1 characters long, but the list file can hold at most %2 characters per entry "
                      "(program name, user name and password with the two separators \" : \"). "
                      "Please shorten the %3 box.")
            .arg(why.length)
            .arg(kMaxEntryLength)
            .arg(longestField(programLength, userLength, passwordLength));
    case Unstorable::Kind::OutsideCodePage: {
        const Place place = placeOf(int(why.position), programLength, userLength);
        return Tr::tr("The %1 box holds %2 at position %3, a character the list file cannot store. "
                      "Please remove or replace it.")
            .arg(place.field, describe(why.character))
            .arg(place.position);
    }
    case Unstorable::Kind::LineEnd: {
        const Place place = placeOf(int(why.position), programLength, userLength);
        // A position of 0 means the entry position fell inside a separator, so the message names
        // the separator after that field.
        if (place.position == 0) {
            return Tr::tr("The separator \" : \" after the %1 falls at position %2 of the entry, where the list file "
                          "would read it back as the end of a line. "
                          "Please make the %1 one character longer or shorter.")
                .arg(place.field)
                .arg(why.position);
        }
        return Tr::tr("In the %1 box, %2 at position %3 falls at position %4 of the entry, where the list file "
                      "would read it back as the end of a line. "
                      "Please change that character, or make the text before it longer or shorter.")
            .arg(place.field, describe(why.character))
            .arg(place.position)
            .arg(why.position);
    }
    }
    // Reached only when the kind matches none of the three cases above.
    return {};
}

} // namespace ostrane
