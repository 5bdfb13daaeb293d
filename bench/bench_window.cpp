// The window's list operations at 1,000 and 32,766 entries, each measured as the user feels it:
// the handler and the event loop's work for it (layout and painting of the shown window). Each
// change is recorded beside the list file: in memory, or with the real services on this machine's
// disk, where the record's appends and its syncs (every half second) count too.

#include "list_fixture.h"
#include "runtime/qt_services.h"
#include "runtime/recording_services.h"
#include "window/main_window.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using ostrane::MainWindow;
using ostrane::RecordingServices;

constexpr int kLargest = 32766;

QByteArray listFileBytes(int count)
{
    const std::string bytes = benchfixture::listFile(count);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

struct ShownForm {
    QTemporaryDir folder;
    std::unique_ptr<ostrane::Services> services;
    std::unique_ptr<MainWindow> window;

    // The list file and its record in memory, or in a folder on disk (onDisk).
    explicit ShownForm(int entries, bool onDisk = false)
    {
        if (onDisk) {
            QFile list(folder.filePath("Ostrane.dat"));
            if (!list.open(QIODevice::WriteOnly) || list.write(listFileBytes(entries)) < 0)
                qFatal("cannot write the list file");
            services = std::make_unique<ostrane::QtServices>(folder.path());
        } else {
            auto recording = std::make_unique<RecordingServices>();
            recording->files.insert(RecordingServices::path("Ostrane.dat"), listFileBytes(entries));
            services = std::move(recording);
        }
        window = std::make_unique<MainWindow>(*services);
        window->show();
        window->loginScreen->setVisible(false);
        settle();
    }

    // Until nothing is left to do: a change's layout may post its repaint for a later pass.
    static void settle()
    {
        for (int pass = 0; pass < 10 && QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);)
            ++pass;
    }

    void clickRow(int row)
    {
        ostrane::SortedListBox *list = window->entryList;
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

void BM_StartWithList(benchmark::State &state)
{
    RecordingServices services;
    services.files.insert(RecordingServices::path("Ostrane.dat"), listFileBytes(int(state.range(0))));
    for (auto _ : state) {
        MainWindow window(services);
        window.show();
        QApplication::processEvents();
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartWithList)->Arg(0)->Arg(1000)->Arg(kLargest)->Unit(benchmark::kMillisecond);

const char *storage(const benchmark::State &state)
{
    return state.range(1) ? "record on disk" : "record in memory";
}

// An entry that sorts below the rows on screen (the common case in a long list) changes nothing
// shown in the list; one that sorts among them moves every row below it.
void BM_Add(benchmark::State &state)
{
    ShownForm shown(int(state.range(0)), state.range(1) != 0);
    const bool onScreen = state.range(2) != 0;
    state.SetLabel(std::string(storage(state)) + (onScreen ? ", at the top" : ", off screen"));
    MainWindow &window = *shown.window;
    // A full list refuses another entry: each Add brings it back to full.
    if (window.entryList->count() >= kLargest)
        window.entryList->removeAt(0);
    int n = 0;
    for (auto _ : state) {
        const int number = 150000 + n++ % 1000;
        window.programBox->setText(onScreen ? QStringLiteral("A program %1").arg(number)
                                            : QStringLiteral("Program %1").arg(number));
        window.passwordBox->setText(QStringLiteral("pw"));
        window.addEntry();
        ShownForm::settle();
        state.PauseTiming();
        window.entryList->removeAt(onScreen ? 0 : window.entryList->count() / 2);
        ShownForm::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Add)
    ->Args({1000, 0, 0})
    ->Args({kLargest, 0, 0})
    ->Args({kLargest, 1, 0})
    ->Args({kLargest, 0, 1})
    ->Unit(benchmark::kMillisecond);

void BM_Delete(benchmark::State &state)
{
    ShownForm shown(int(state.range(0)), state.range(1) != 0);
    state.SetLabel(storage(state));
    MainWindow &window = *shown.window;
    for (auto _ : state) {
        state.PauseTiming();
        shown.clickRow(1);
        ShownForm::settle();
        const QString removed = window.entryList->entryAt(1);
        state.ResumeTiming();
        window.deleteChosenEntry();
        ShownForm::settle();
        state.PauseTiming();
        window.entryList->insertSorted(removed);
        ShownForm::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Delete)->Args({1000, 0})->Args({kLargest, 0})->Args({kLargest, 1})->Unit(benchmark::kMillisecond);

void BM_ClickEntry(benchmark::State &state)
{
    ShownForm shown(int(state.range(0)), state.range(1) != 0);
    state.SetLabel(storage(state));
    int row = 0;
    for (auto _ : state) {
        shown.clickRow(row++ % 10);
        ShownForm::settle();
    }
}
BENCHMARK(BM_ClickEntry)->Args({1000, 0})->Args({kLargest, 0})->Args({kLargest, 1})->Unit(benchmark::kMillisecond);

// Sorting what was read: a list file Ostrane wrote is already in order; one edited elsewhere may
// not be.
void BM_SortLoadedItems(benchmark::State &state)
{
    QStringList items;
    for (const auto &line : benchfixture::entryLines(kLargest))
        items.append(QString::fromStdU16String(line));
    if (state.range(0) == 0)
        std::reverse(items.begin(), items.end());
    for (auto _ : state) {
        ostrane::SortedListBox list;
        list.insertAllSorted(items);
        benchmark::DoNotOptimize(list.count());
    }
    state.SetLabel(state.range(0) ? "sorted" : "reversed");
}
BENCHMARK(BM_SortLoadedItems)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The real services read their settings from here: never the user's own.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
