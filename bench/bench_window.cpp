// The window's list operations at 1,000 and 32,766 entries, each measured as the user feels it:
// the handler and the event loop's work for it (layout and painting of the shown window).

#include "list_fixture.h"
#include "runtime/recording_services.h"
#include "window/main_window.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QApplication>
#include <QFrame>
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
    RecordingServices services;
    std::unique_ptr<MainWindow> window;

    explicit ShownForm(int entries)
    {
        services.files.insert(RecordingServices::path("Ostrane.dat"), listFileBytes(entries));
        window = std::make_unique<MainWindow>(services);
        window->show();
        window->loginScreen->setVisible(false);
        settle();
    }

    static void settle() { QApplication::processEvents(); }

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

void BM_Add(benchmark::State &state)
{
    ShownForm shown(int(state.range(0)));
    MainWindow &window = *shown.window;
    int n = 0;
    for (auto _ : state) {
        window.programBox->setText(QStringLiteral("Program %1").arg(150000 + n++ % 1000));
        window.passwordBox->setText(QStringLiteral("pw"));
        window.addEntry();
        ShownForm::settle();
        state.PauseTiming();
        window.entryList->removeAt(window.entryList->count() / 2);
        ShownForm::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Add)->Arg(1000)->Arg(kLargest)->Unit(benchmark::kMillisecond);

void BM_Delete(benchmark::State &state)
{
    ShownForm shown(int(state.range(0)));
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
BENCHMARK(BM_Delete)->Arg(1000)->Arg(kLargest)->Unit(benchmark::kMillisecond);

void BM_ClickEntry(benchmark::State &state)
{
    ShownForm shown(int(state.range(0)));
    int row = 0;
    for (auto _ : state) {
        shown.clickRow(row++ % 10);
        ShownForm::settle();
    }
}
BENCHMARK(BM_ClickEntry)->Arg(1000)->Arg(kLargest)->Unit(benchmark::kMillisecond);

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
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
