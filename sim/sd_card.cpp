// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sd_card.h"

// Keeps the card's files in memory and finds them by a linear search that ignores case. These
// methods do not look at whether the card is mounted; that is left to the caller.
Sd_card::Sd_card(QVector<Sd_file> files) : files(std::move(files)) { }

QByteArrayList Sd_card::names() const
{
    QByteArrayList list;
    for (const Sd_file &file : files)
        list.append(file.name);
    return list;
}

const Sd_file *Sd_card::find(const QByteArray &name) const
{
    const int index = index_of(name);
    // Points into the vector, so it must not be used after a file is added or removed.
    return index < 0 ? nullptr : &files[index];
}

bool Sd_card::remove(const QByteArray &name)
{
    const int index = index_of(name);
    // The index test must come first, as -1 would be out of range.
    if (index < 0 || files[index].name.compare(open_file, Qt::CaseInsensitive) == 0)
        return false;
    files.remove(index);
    return true;
}

void Sd_card::create(const QByteArray &name, const QByteArray &content)
{
    const int index = index_of(name);
    if (index < 0)
        files.append({name, content});
    else
        files[index].content = content;
}

void Sd_card::append(const QByteArray &name, const QByteArray &bytes)
{
    const int index = index_of(name);
    // An unknown name is ignored: the file must have been made by create() before.
    if (index >= 0)
        files[index].content.append(bytes);
}

int Sd_card::index_of(const QByteArray &name) const
{
    for (int i = 0; i < files.size(); ++i)
        if (files[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
