#pragma once
// The decoder of the LHA archiver's -lh5- method (LZSS over an 8 KiB window with static
// Huffman codes sent for every block), which compresses the payload of an update file.

#include <stdexcept>

class QIODevice;

// A code-length set that does not fill its code space, or any count that would reach
// outside the decoder's tables: the stream cannot be decoded. The updater ends on it.
class ELh5TablaInconsistente : public std::runtime_error
{
public:
    ELh5TablaInconsistente() : std::runtime_error("LH5: tabla de códigos inconsistente") {}
};

// A stream that declares more bytes than its reader takes: nothing is decoded.
class ELh5TamanoExcesivo : public std::runtime_error
{
public:
    ELh5TamanoExcesivo() : std::runtime_error("LH5: tamaño declarado excesivo") {}
};

// The most a stream may declare unless the caller says otherwise (256 MiB).
inline constexpr long long kLimiteLh5 = 256LL << 20;

// Reads from the source's position to its end: the 4-byte little-endian uncompressed size,
// then the compressed bit stream; writes exactly that many bytes to the target. Running out
// of compressed bytes is no error: zero bits are decoded from there on. A declared size above
// limite throws ELh5TamanoExcesivo before anything is written.
void Lh5Expand(QIODevice &origen, QIODevice &destino, long long limite = kLimiteLh5);
