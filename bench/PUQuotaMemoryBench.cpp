// Each case in a process of its own (forked): how far loading a short
// particle script with a quota of 1,000,000 and running its first frames
// raises the peak resident size (VmHWM). The record budget counts an
// emitted emitter or technique by its memory, so each stays near the
// visual quota's case. Counter: peak_rise_MB.

#include "bench/PeakMemory.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/scene3d/particles/system/PUParticleSystem3D.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

using namespace veved2d;

using benchsupport::peakResidentMB;

const char* scriptOf(int kind)
{
    switch (kind) {
    case 0:
        return "system s\n{\n technique t\n {\n  visual_particle_quota 1000000\n"
               "  emitter Point p { emission_rate 1 }\n }\n}\n";
    case 1:
        return "system s\n{\n technique t\n {\n  visual_particle_quota 1\n  emitted_technique_quota 1000000\n"
               "  emitter Point p { emission_rate 1\n emits technique_particle u }\n }\n"
               " technique u\n {\n  visual_particle_quota 1\n  emitter Point q { emission_rate 1 }\n }\n}\n";
    default:
        return "system s\n{\n technique t\n {\n  visual_particle_quota 1\n  emitted_emitter_quota 1000000\n"
               "  emitter Point p { emission_rate 1\n emits emitter_particle q }\n"
               "  emitter Point q { emission_rate 1 }\n }\n}\n";
    }
}

// In the child: the rise of the peak, written to the pipe.
void measure(int kind, int out)
{
    testsupport::TempDir dir;
    dir.write("fx/s.pu", scriptOf(kind));
    Director::getInstance();
    const double before = peakResidentMB();
    {
        AutoreleasePool pool;
        PUParticleSystem3D* system = PUParticleSystem3D::create(dir / "fx/s.pu");
        if (system) {
            system->startParticleSystem();
            for (int frame = 0; frame < 3; ++frame)
                for (Node* child : system->getChildren())
                    if (auto* technique = dynamic_cast<PUParticleSystem3D*>(child))
                        technique->update(1.0f / 60);
        }
    }
    const double rise = peakResidentMB() - before;
    (void)!write(out, &rise, sizeof(rise));
}

void quotaOfAMillion(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    double rise = 0.0;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            measure(kind, fds[1]);
            _exit(0);
        }
        close(fds[1]);
        if (read(fds[0], &rise, sizeof(rise)) != static_cast<ssize_t>(sizeof(rise)))
            rise = -1.0;
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
    }
    state.counters["peak_rise_MB"] = rise;
    state.SetLabel(kind == 0 ? "visual_particle_quota" : kind == 1 ? "emitted_technique_quota"
                                                                   : "emitted_emitter_quota");
}

BENCHMARK(quotaOfAMillion)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
