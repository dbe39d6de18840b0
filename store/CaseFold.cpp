#include "store/CaseFold.h"

#include <QString>

namespace orvalis::store {

int caseFoldCompare(const char* a, int aBytes, const char* b, int bBytes) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    const int common = aBytes < bBytes ? aBytes : bBytes;
    // Plain ASCII is the common case and needs no conversion. Up to the first non-ASCII byte
    // both texts map letter for letter, so a difference found here is the difference the full
    // comparison would find.
    int i = 0;
    for (; i < common; ++i) {
        unsigned cx = x[i];
        unsigned cy = y[i];
        if (cx >= 0x80 || cy >= 0x80)
            break;
        if (cx >= 'a' && cx <= 'z')
            cx -= 'a' - 'A';
        if (cy >= 'a' && cy <= 'z')
            cy -= 'a' - 'A';
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    if (i == common && (i == aBytes || i == bBytes)) {
        // One text is a prefix of the other; no letter's upper case is empty.
        return aBytes == bBytes ? 0 : (aBytes < bBytes ? -1 : 1);
    }
    const QString restA = QString::fromUtf8(a + i, aBytes - i).toUpper();
    const QString restB = QString::fromUtf8(b + i, bBytes - i).toUpper();
    const int c = restA.compare(restB);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace orvalis::store
