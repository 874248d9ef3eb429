#ifndef DRENOT_MODEL_HASHREMOVAL_H_
#define DRENOT_MODEL_HASHREMOVAL_H_

#include <QtCore/QHash>

/// Removes key from hash when it maps to value; returns whether it did.
///
/// Not `QHash::erase(iterator)`: that first finds the entry after the erased one, scanning the
/// buckets forward, and in a hash emptied entry by entry (a whole tree taken down) those scans
/// make the removals quadratic. `remove(key)` does not scan, and shrinks the table as it empties.
/// The hashes this serves hold one entry per key.
template < typename Key, typename Value >
bool removeIfMappedTo(QHash< Key, Value > &hash, const typename QHash< Key, Value >::key_type &key,
                      const typename QHash< Key, Value >::mapped_type &value) {
	const auto found = hash.constFind(key);
	if (found == hash.constEnd() || !(found.value() == value)) {
		return false;
	}
	hash.remove(key);
	return true;
}

#endif
