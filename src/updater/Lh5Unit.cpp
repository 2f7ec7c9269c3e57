/*
 * Turns an LZSS and Huffman bit stream back into bytes, one window-sized piece at a time.
 * Lh5Expand takes the declared size, fills the look-ahead and has decodificaBloque produce each
 * piece, which it writes out before asking for the next. Symbols come through decodificaC, which
 * reads new code tables whenever a block runs out, and match distances through decodificaP. Every
 * read goes through the 16-bit look-ahead in bitbuf, so calls must follow the exact order of the
 * stream.
 */
#include "Lh5Unit.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace {

constexpr int kVentana = 8192; // 13-bit window
constexpr int kNC = 510;       // literal/length alphabet
constexpr int kNP = 14;        // distance alphabet
constexpr int kNT = 19;        // code-length alphabet
constexpr int kNPT = 19;       // the larger of the two that share a table
// Tree nodes are numbered from the alphabet size up. A complete code of 510 symbols has at most
// 509 inner nodes, so the highest index is 1018.
constexpr int kNodos = 2 * kNC - 1;
// Bits resolved by direct lookup; longer codes go on in the left and right trees.
constexpr int kBitsC = 12, kBitsPT = 8;

[[noreturn]] void inconsistente()
{
    throw ELh5TablaInconsistente();
}

struct Decodificador
{
    QIODevice &origen;
    qint64 pendientes = 0; // compressed bytes not yet taken

    uint32_t bitbuf = 0; // 16-bit look-ahead, most significant bit first
    // The last byte read; its low bitcount bits have not yet moved into bitbuf.
    uint32_t subbitbuf = 0;
    int bitcount = 0;
    std::array<uint8_t, kVentana> entrada{};
    int indiceEntrada = 0;

    std::array<uint8_t, kNC> cLen{};
    std::array<uint8_t, kNPT> ptLen{};
    std::array<uint16_t, 1 << kBitsC> cTable{};
    std::array<uint16_t, 1 << kBitsPT> ptTable{};
    // Both trees live in these arrays without overlapping: the distance and code-length trees
    // start at node 14 or 19 and stay below 37, the literal tree starts at 510.
    std::array<uint16_t, kNodos> left{}, right{};
    uint32_t bloque = 0; // codes left in the block

    std::array<uint8_t, kVentana> ventana{};
    int copiaPendiente = 0; // bytes of a match still to copy
    int desde = 0;          // window index a match copies from

    explicit Decodificador(QIODevice &o) : origen(o) {}

    // The next compressed byte, or 0 once pendientes is used up. The index wraps to 0 after 8192
    // bytes, and that 0 is what triggers the next read.
    uint32_t leeByte()
    {
        if (pendientes <= 0)
            return 0;
        --pendientes;
        if (indiceEntrada == 0) {
            const qint64 leidos = origen.read(reinterpret_cast<char *>(entrada.data()), kVentana);
            // A short read leaves zeros, never what an earlier stream held.
            std::fill(entrada.begin() + std::max<qint64>(leidos, 0), entrada.end(), 0);
        }
        const uint32_t b = entrada[indiceEntrada];
        indiceEntrada = (indiceEntrada + 1) & (kVentana - 1);
        return b;
    }

    // Drops the n leading bits of the look-ahead and brings in n new ones behind them. The first
    // call, with 16 and an empty holder, puts the first byte in the high half and the second in
    // the low half.
    void llena(int n)
    {
        bitbuf = (bitbuf << n) & 0xFFFF;
        while (n > bitcount) {
            n -= bitcount;
            bitbuf |= (subbitbuf << n) & 0xFFFF;
            subbitbuf = leeByte();
            bitcount = 8;
        }
        bitcount -= n;
        bitbuf |= subbitbuf >> bitcount;
        subbitbuf &= (1u << bitcount) - 1; // the bits taken are gone from the holder
    }

    uint32_t toma(int n)
    {
        const uint32_t x = n == 0 ? 0 : bitbuf >> (16 - n);
        llena(n);
        return x;
    }

    // Builds a decoding table from code lengths, giving out codes in order of length and then of
    // symbol. Lengths 1, 2, 2 give codes 0, 10 and 11; with 8 table bits, symbol 0 fills entries 0
    // to 127, symbol 1 fills 128 to 191 and symbol 2 fills 192 to 255.
    void haceTabla(int nchar, const uint8_t *bitlen, int tablebits, uint16_t *table)
    {
        uint32_t count[17] = {}, weight[17] = {}, start[18] = {};
        for (int i = 0; i < nchar; ++i) {
            if (bitlen[i] > 16)
                inconsistente();
            ++count[bitlen[i]];
        }
        for (int i = 1; i <= 16; ++i)
            start[i + 1] = start[i] + (count[i] << (16 - i));
        // The codes must cover the 16-bit space exactly: less would leave bit patterns without a
        // symbol, more would make codes collide.
        if (start[17] != (1u << 16))
            inconsistente();
        const int jutbits = 16 - tablebits;
        int i = 1;
        for (; i <= tablebits; ++i) {
            start[i] >>= jutbits;
            weight[i] = 1u << (tablebits - i);
        }
        for (; i <= 16; ++i)
            weight[i] = 1u << (16 - i);
        const uint32_t tamano = 1u << tablebits;
        // Entries reserved for long codes are cleared, since 0 there means that no node has been
        // made yet.
        for (uint32_t k = start[tablebits + 1] >> jutbits; k < tamano; ++k)
            table[k] = 0;
        int avail = nchar;
        const uint32_t mask = 1u << (15 - tablebits);
        for (int ch = 0; ch < nchar; ++ch) {
            const int len = bitlen[ch];
            if (len == 0)
                continue;
            const uint32_t siguiente = start[len] + weight[len];
            if (len <= tablebits) {
                if (siguiente > tamano)
                    inconsistente();
                for (uint32_t k = start[len]; k < siguiente; ++k)
                    table[k] = uint16_t(ch);
            } else {
                uint32_t k = start[len];
                if ((k >> jutbits) >= tamano)
                    inconsistente();
                uint16_t *p = &table[k >> jutbits];
                for (int resto = len - tablebits; resto > 0; --resto) {
                    if (*p == 0) {
                        if (avail >= kNodos)
                            inconsistente();
                        right[avail] = left[avail] = 0;
                        *p = uint16_t(avail++);
                    }
                    if (*p < nchar)
                        inconsistente(); // a shorter code is a prefix of this one
                    p = (k & mask) ? &right[*p] : &left[*p];
                    k <<= 1;
                }
                *p = uint16_t(ch);
            }
            start[len] = siguiente;
        }
    }

    // Walks the tree below a table entry with the look-ahead bits from `bit` downward.
    uint32_t recorre(uint32_t j, int alfabeto, uint32_t bit)
    {
        // Values below the alphabet size are symbols, the others nodes. When bit reaches 0 the
        // 16-bit look-ahead is spent and no valid code can go on.
        while (j >= uint32_t(alfabeto)) {
            if (bit == 0 || j >= kNodos)
                inconsistente();
            j = (bitbuf & bit) ? right[j] : left[j];
            bit >>= 1;
        }
        return j;
    }

    void leePtLen(int nn, int nbit, int especial)
    {
        const uint32_t n = toma(nbit);
        // A count of 0 means a single symbol: the whole table answers with it and its length stays
        // 0, so decoding it takes no bits.
        if (n == 0) {
            const uint32_t c = toma(nbit);
            if (c >= uint32_t(nn))
                inconsistente();
            std::fill(ptLen.begin(), ptLen.begin() + nn, 0);
            ptTable.fill(uint16_t(c));
            return;
        }
        if (n > uint32_t(nn))
            inconsistente();
        int i = 0;
        while (i < int(n)) {
            // Three bits give lengths 0 to 6; from 7 on, each further 1 adds one and a 0 ends it.
            // Bits 11110 give 8 and take 8 - 3 = 5 bits.
            uint32_t c = bitbuf >> 13;
            if (c == 7) {
                uint32_t mask = 1u << 12;
                while (mask & bitbuf) {
                    mask >>= 1;
                    ++c;
                }
                if (c > 16)
                    inconsistente();
            }
            llena(c < 7 ? 3 : int(c) - 3);
            ptLen[i++] = uint8_t(c);
            // After the third code length the stream holds a 2-bit count of zero lengths to skip;
            // the distance table passes -1 and has none.
            if (i == especial) {
                int z = int(toma(2));
                if (i + z > nn)
                    inconsistente();
                while (z-- > 0)
                    ptLen[i++] = 0;
            }
        }
        while (i < nn)
            ptLen[i++] = 0;
        haceTabla(nn, ptLen.data(), kBitsPT, ptTable.data());
    }

    void leeCLen()
    {
        const uint32_t n = toma(9);
        if (n == 0) {
            const uint32_t c = toma(9);
            if (c >= uint32_t(kNC))
                inconsistente();
            cLen.fill(0);
            cTable.fill(uint16_t(c));
            return;
        }
        if (n > uint32_t(kNC))
            inconsistente();
        int i = 0;
        while (i < int(n)) {
            const uint32_t t = recorre(ptTable[bitbuf >> 8], kNT, 1u << 7);
            llena(ptLen[t]);
            if (t <= 2) {
                // Symbols 0 to 2 are runs of zero lengths: one, 3 to 18, or 20 to 531, hence the
                // check against the alphabet size. Higher symbols stand for a length of t - 2.
                int z = t == 0 ? 1 : t == 1 ? int(toma(4)) + 3 : int(toma(9)) + 20;
                if (i + z > kNC)
                    inconsistente();
                while (z-- > 0)
                    cLen[i++] = 0;
            } else
                cLen[i++] = uint8_t(t - 2);
        }
        while (i < kNC)
            cLen[i++] = 0;
        haceTabla(kNC, cLen.data(), kBitsC, cTable.data());
    }

    uint32_t decodificaC()
    {
        if (bloque == 0) {
            bloque = toma(16);
            // The order matters: the code-length table in ptTable is needed to read the literal
            // lengths, and the distance table then replaces it.
            leePtLen(kNT, 5, 3);
            leeCLen();
            leePtLen(kNP, 4, -1);
        }
        --bloque;
        const uint32_t j = recorre(cTable[bitbuf >> 4], kNC, 1u << 3);
        llena(cLen[j]);
        return j;
    }

    uint32_t decodificaP()
    {
        uint32_t j = recorre(ptTable[bitbuf >> 8], kNP, 1u << 7);
        llena(ptLen[j]);
        // Symbol j stands for a value of j bits whose leading 1 is implied: 5 gives 16 plus 4 more
        // bits, so 16 to 31. 0 and 1 stand for themselves.
        if (j != 0)
            j = (1u << (j - 1)) + toma(int(j) - 1);
        return j;
    }

    // Fills window positions 0 to n - 1; a match cut by the end goes on in the next piece.
    void decodificaBloque(int n)
    {
        int r = 0;
        while (copiaPendiente > 0 && r < n) {
            ventana[r++] = ventana[desde];
            desde = (desde + 1) & (kVentana - 1);
            --copiaPendiente;
        }
        while (r < n) {
            const uint32_t c = decodificaC();
            if (c <= 255) {
                ventana[r++] = uint8_t(c);
                continue;
            }
            // Symbols 256 to 509 are match lengths 3 to 256.
            copiaPendiente = int(c) - 253;
            // The mask wraps a start before index 0 into the previous piece: r = 2 with distance
            // value 4 gives -3, which becomes 8189. Copying byte by byte lets a match overlap its
            // own output.
            desde = (r - int(decodificaP()) - 1) & (kVentana - 1);
            while (copiaPendiente > 0 && r < n) {
                ventana[r++] = ventana[desde];
                desde = (desde + 1) & (kVentana - 1);
                --copiaPendiente;
            }
        }
    }
};

} // namespace

void Lh5Expand(QIODevice &origen, QIODevice &destino, long long limite)
{
    auto d = std::make_unique<Decodificador>(origen);
    const qint64 disponibles = origen.size() - origen.pos();
    uchar tamano[4] = {};
    if (origen.read(reinterpret_cast<char *>(tamano), 4) != 4)
        return; // no size: nothing to write
    qint64 quedan = qFromLittleEndian<quint32>(tamano);
    if (quedan > limite)
        throw ELh5TamanoExcesivo();
    d->pendientes = disponibles - 4;
    d->llena(16);
    while (quedan > 0) {
        // Only the last piece may be shorter than the window, so each piece starts at index 0 with
        // the previous 8192 bytes still in place for matches.
        const int n = int(std::min<qint64>(quedan, kVentana));
        d->decodificaBloque(n);
        if (destino.write(reinterpret_cast<const char *>(d->ventana.data()), n) != n)
            throw std::runtime_error("LH5: no se puede escribir el resultado");
        quedan -= n;
    }
}
