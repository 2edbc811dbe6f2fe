// SPDX-License-Identifier: GPL-3.0-or-later
// Replays every stored input of a fuzz harness's corpus: the ordinary build runs the harnesses
// as tests without libFuzzer.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdint>
#include <cstdio>

// The harness linked into the program defines this. A failed FUZZ_CHECK in it aborts the process,
// so the replay stops at the first failing input and prints no count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR|FILE...\n", argv[0]);
        return 2;
    }
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        QStringList files;
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(path).isDir()) {
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files.append(it.next());
            // QDirIterator promises no order; sorting makes runs over the same directory replay it
            // in the same order.
            files.sort();
        } else {
            // A path that does not exist lands here too and fails at the open below.
            files.append(path);
        }
        for (const QString &name : files) {
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            LLVMFuzzerTestOneInput(
                reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            ++inputs;
        }
    }
    std::printf("%d inputs replayed\n", inputs);
    // Nothing replayed counts as failure, so an empty corpus directory cannot pass as a successful
    // test.
    return inputs > 0 ? 0 : 1;
}
