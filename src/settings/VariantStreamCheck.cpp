#include "settings/VariantStreamCheck.h"

#include <QtCore/QMetaType>

#include <cstring>

namespace VariantStreamCheck {

namespace {

/// Variants nested deeper than this (lists in lists ...) are refused.
constexpr int maximumDepth = 16;

/// Walks the big-endian stream form; every read fails once the data is used up.
class Walker {
public:
	explicit Walker(const QByteArray &bytes) : m_bytes(bytes) {}

	bool variant(int depth) {
		quint32 typeId = 0;
		if (depth > maximumDepth || !u32(typeId) || !skip(1)) {
			return false;
		}
		if (typeId == QMetaType::User) {
			QByteArray name;
			return byteArray(&name) && userValue(name.constData());
		}
		return builtinValue(typeId, depth);
	}

private:
	bool skip(int count) {
		if (count < 0 || remaining() < count) {
			return false;
		}
		m_pos += count;
		return true;
	}

	int remaining() const { return m_bytes.size() - m_pos; }

	bool u32(quint32 &value) {
		if (remaining() < 4) {
			return false;
		}
		const auto *data = reinterpret_cast< const uchar * >(m_bytes.constData()) + m_pos;
		value = (quint32(data[0]) << 24) | (quint32(data[1]) << 16) | (quint32(data[2]) << 8) | quint32(data[3]);
		m_pos += 4;
		return true;
	}

	/// A QByteArray: a length (all bits set for a null array) and the bytes. When name is given it
	/// receives the bytes, cut at the first NUL as Qt reads a type name.
	bool byteArray(QByteArray *name = nullptr) {
		quint32 length = 0;
		if (!u32(length)) {
			return false;
		}
		if (length == 0xFFFFFFFFu) {
			return true;
		}
		if (length > static_cast< quint32 >(remaining())) {
			return false;
		}
		if (name) {
			const char *start = m_bytes.constData() + m_pos;
			*name = QByteArray(start, static_cast< int >(qstrnlen(start, length)));
		}
		m_pos += static_cast< int >(length);
		return true;
	}

	/// A QString: a byte count (all bits set for a null string) and UTF-16 code units.
	bool string(QString *text = nullptr) {
		quint32 length = 0;
		if (!u32(length)) {
			return false;
		}
		if (length == 0xFFFFFFFFu) {
			return true;
		}
		if ((length & 1u) != 0 || length > static_cast< quint32 >(remaining())) {
			return false;
		}
		if (text) {
			const auto *data = reinterpret_cast< const uchar * >(m_bytes.constData()) + m_pos;
			text->clear();
			for (quint32 i = 0; i < length; i += 2) {
				text->append(QChar(static_cast< ushort >((data[i] << 8) | data[i + 1])));
			}
		}
		m_pos += static_cast< int >(length);
		return true;
	}

	/// An element count followed by that many elements of which each takes at least one byte.
	bool count(quint32 &elements) { return u32(elements) && elements <= static_cast< quint32 >(remaining()); }

	bool stringList() {
		quint32 elements = 0;
		if (!count(elements)) {
			return false;
		}
		for (quint32 i = 0; i < elements; ++i) {
			if (!string()) {
				return false;
			}
		}
		return true;
	}

	bool builtinValue(quint32 typeId, int depth) {
		switch (typeId) {
		case QMetaType::UnknownType:
			return true;
		case QMetaType::Bool:
		case QMetaType::Char:
		case QMetaType::SChar:
		case QMetaType::UChar:
			return skip(1);
		case QMetaType::QChar:
		case QMetaType::Short:
		case QMetaType::UShort:
			return skip(2);
		case QMetaType::Int:
		case QMetaType::UInt:
			return skip(4);
		case QMetaType::LongLong:
		case QMetaType::ULongLong:
		case QMetaType::Long:
		case QMetaType::ULong:
		case QMetaType::Double:
		case QMetaType::Float: // written as a double at the default precision
			return skip(8);
		case QMetaType::QPoint:
		case QMetaType::QSize:
			return skip(8);
		case QMetaType::QRect:
		case QMetaType::QLine:
		case QMetaType::QPointF:
		case QMetaType::QSizeF:
			return skip(16);
		case QMetaType::QRectF:
		case QMetaType::QLineF:
			return skip(32);
		case QMetaType::QString:
			return string();
		case QMetaType::QByteArray:
			return byteArray();
		case QMetaType::QStringList:
			return stringList();
		case QMetaType::QByteArrayList: {
			quint32 elements = 0;
			if (!count(elements)) {
				return false;
			}
			for (quint32 i = 0; i < elements; ++i) {
				if (!byteArray()) {
					return false;
				}
			}
			return true;
		}
		case QMetaType::QVariantList: {
			quint32 elements = 0;
			if (!count(elements)) {
				return false;
			}
			for (quint32 i = 0; i < elements; ++i) {
				if (!variant(depth + 1)) {
					return false;
				}
			}
			return true;
		}
		case QMetaType::QVariantMap:
		case QMetaType::QVariantHash: {
			quint32 elements = 0;
			if (!count(elements)) {
				return false;
			}
			for (quint32 i = 0; i < elements; ++i) {
				if (!string() || !variant(depth + 1)) {
					return false;
				}
			}
			return true;
		}
		default:
			return false;
		}
	}

	/// The program's own types, in the stream forms their operators read.
	bool userValue(const char *name) {
		if (std::strcmp(name, "ShortcutTarget") == 0) {
			return shortcutTarget();
		}
		if (std::strcmp(name, "ChannelTarget") == 0 || std::strcmp(name, "InputMouse") == 0) {
			return skip(4);
		}
		if (std::strcmp(name, "InputKeyboard") == 0) {
			return skip(3);
		}
		if (std::strcmp(name, "InputXinput") == 0) {
			return skip(2);
		}
		if (std::strcmp(name, "InputHid") == 0) {
			return skip(4) && string() && string();
		}
		if (std::strcmp(name, "PluginSetting") == 0) {
			return skip(3);
		}
		return false;
	}

	bool boolean(bool &value) {
		if (remaining() < 1) {
			return false;
		}
		value = m_bytes.at(m_pos) != 0;
		++m_pos;
		return true;
	}

	/// The shortcut target reader's form: an optional "v2" tag found by peeking at the next 16
	/// bytes, then the flags and the user names or the channel.
	bool shortcutTarget() {
		QString version;
		const QByteArray peeked = m_bytes.mid(m_pos, 16);
		for (const char byte : peeked) {
			if (static_cast< qint8 >(byte) < 31) {
				continue;
			}
			if (byte != 'v') {
				break;
			}
			if (!string(&version)) {
				return false;
			}
		}
		bool currentSelection = false;
		if (version == QLatin1String("v2") && !boolean(currentSelection)) {
			return false;
		}
		bool users = false;
		bool ignorePositionalAudio = false;
		if (!boolean(users) || !boolean(ignorePositionalAudio)) {
			return false;
		}
		if (currentSelection) {
			return skip(2);
		}
		if (users) {
			return stringList();
		}
		return skip(4) && string() && skip(2);
	}

	const QByteArray &m_bytes;
	int m_pos = 0;
};

} // namespace

bool isWellFormed(const QByteArray &bytes) {
	return Walker(bytes).variant(0);
}

} // namespace VariantStreamCheck
