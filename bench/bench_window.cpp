// The window's list operations at 1,000 and 32,766 entries, each measured as the user feels it:
// the handler and the event loop's work for it (layout and painting of the shown window).

#include "list_fixture.h"
#include "runtime/recording_services.h"
#include "window/form1.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QApplication>
#include <QFrame>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using ostrane::Form1;
using ostrane::RecordingServices;

constexpr int kLargest = 32766;

QByteArray listFileBytes(int count)
{
    const std::string bytes = benchfixture::listFile(count);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

struct ShownForm {
    RecordingServices services;
    std::unique_ptr<Form1> form;

    explicit ShownForm(int entries)
    {
        services.files.insert(RecordingServices::path("Ostrane.dat"), listFileBytes(entries));
        form = std::make_unique<Form1>(services);
        form->show();
        form->Frame2->setVisible(false);
        settle();
    }

    static void settle() { QApplication::processEvents(); }

    void clickRow(int row)
    {
        ostrane::SortedListBox *list = form->lstMain;
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

void BM_StartWithList(benchmark::State &state)
{
    RecordingServices services;
    services.files.insert(RecordingServices::path("Ostrane.dat"), listFileBytes(int(state.range(0))));
    for (auto _ : state) {
        Form1 form(services);
        form.show();
        QApplication::processEvents();
        state.PauseTiming();
        form.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartWithList)->Arg(0)->Arg(1000)->Arg(kLargest)->Unit(benchmark::kMillisecond);

void BM_Add(benchmark::State &state)
{
    ShownForm shown(int(state.range(0)));
    Form1 &form = *shown.form;
    int n = 0;
    for (auto _ : state) {
        form.Text1->setText(QStringLiteral("Program %1").arg(150000 + n++ % 1000));
        form.Text2->setText(QStringLiteral("pw"));
        form.Command1_Click();
        ShownForm::settle();
        state.PauseTiming();
        form.lstMain->RemoveItem(form.lstMain->ListCount() / 2);
        ShownForm::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Add)->Arg(1000)->Arg(kLargest)->Unit(benchmark::kMillisecond);

void BM_Delete(benchmark::State &state)
{
    ShownForm shown(int(state.range(0)));
    Form1 &form = *shown.form;
    for (auto _ : state) {
        state.PauseTiming();
        shown.clickRow(1);
        ShownForm::settle();
        const QString removed = form.lstMain->List(1);
        state.ResumeTiming();
        form.Command2_Click();
        ShownForm::settle();
        state.PauseTiming();
        form.lstMain->AddItem(removed);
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
        list.AddItems(items);
        benchmark::DoNotOptimize(list.ListCount());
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
