/*
 * Checks an ELF file's program headers so that a file the loader would fault on while mapping is
 * refused first. sharedObjectDamage compares the magic bytes, picks the 32- or 64-bit header types
 * from the class byte and passes them to damageOf. damageOf checks that the program header table
 * and the file bytes of every PT_LOAD segment lie inside the file. Input that is not ELF, cannot
 * be read or is sequential yields an empty string, as do an unknown class and a sound file.
 */
#include "plugins/SharedObjectCheck.h"

#include <QtCore/QFile>
#include <QtCore/QIODevice>

#include <elf.h>

#include <cstring>
#include <limits>
#include <type_traits>

namespace {

/// Reads a plain struct at offset; false when the file ends before it does.
template < typename Record > bool readAt(QIODevice &file, quint64 offset, Record &record) {
	static_assert(std::is_trivially_copyable< Record >::value, "read as bytes");
	// Offsets beyond qint64's range cannot be passed to seek, so they count as lying past the end.
	if (offset > static_cast< quint64 >(std::numeric_limits< qint64 >::max()) ||
	    !file.seek(static_cast< qint64 >(offset))) {
		return false;
	}
	return file.read(reinterpret_cast< char * >(&record), sizeof(record)) == static_cast< qint64 >(sizeof(record));
}

/// Whether the range [offset, offset + length) lies within a file of size bytes.
bool withinFile(quint64 offset, quint64 length, quint64 size) {
	// Written as a subtraction so the sum cannot wrap. For example, offset 10 with length 2^64-5
	// in a 100-byte file fails here, because length exceeds 90.
	return offset <= size && length <= size - offset;
}

template < typename Header, typename ProgramHeader > QString damageOf(QIODevice &file, quint64 size) {
	Header header;
	if (!readAt(file, 0, header)) {
		return QStringLiteral("the file ends inside its ELF header");
	}
	// A file with no program headers has nothing to map and counts as sound.
	if (header.e_phnum == 0) {
		return QString();
	}
	// Entries are read at sizeof(ProgramHeader) steps, so any other entry size would misplace
	// every read.
	if (header.e_phentsize != sizeof(ProgramHeader)) {
		return QStringLiteral("its program headers have an unknown size");
	}
	// The product is computed in quint64; at most 65535 entries of 56 bytes each fit easily.
	if (!withinFile(header.e_phoff, quint64(header.e_phnum) * sizeof(ProgramHeader), size)) {
		return QStringLiteral("the file ends before its program headers do");
	}
	for (quint64 index = 0; index < header.e_phnum; ++index) {
		ProgramHeader segment;
		if (!readAt(file, header.e_phoff + index * sizeof(ProgramHeader), segment)) {
			return QStringLiteral("the file ends before its program headers do");
		}
		// Only loadable segments are checked, and only against their size in the file.
		if (segment.p_type == PT_LOAD && !withinFile(segment.p_offset, segment.p_filesz, size)) {
			return QStringLiteral("the file ends before its segment %1 does").arg(index);
		}
	}
	return QString();
}

} // namespace

QString sharedObjectDamage(const QString &path) {
	QFile file(path);
	if (!file.open(QIODevice::ReadOnly)) {
		return QString();
	}
	return sharedObjectDamage(file, path);
}

QString sharedObjectDamage(QIODevice &file, const QString &name) {
	// damageOf seeks to arbitrary offsets, so a device that cannot seek is left to the loader.
	if (file.isSequential() || !file.seek(0)) {
		return QString();
	}
	unsigned char ident[EI_NIDENT] = {};
	if (file.read(reinterpret_cast< char * >(ident), EI_NIDENT) != EI_NIDENT ||
	    std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
		return QString();
	}
	const quint64 size = static_cast< quint64 >(file.size());
	QString damage;
	if (ident[EI_CLASS] == ELFCLASS64) {
		damage = damageOf< Elf64_Ehdr, Elf64_Phdr >(file, size);
	} else if (ident[EI_CLASS] == ELFCLASS32) {
		damage = damageOf< Elf32_Ehdr, Elf32_Phdr >(file, size);
	}
	// An empty result passes through unchanged; otherwise the reason is wrapped with the name.
	return damage.isEmpty() ? damage : QStringLiteral("Cannot load library %1: (%2)").arg(name, damage);
}
