/*
 * Runs a list of jobs at the same time on the same data, one thread and one connection per job,
 * and turns what they throw into test failures. Each thread passes two latches: one after trying
 * to connect, so that the jobs start together, and one after its job, so that no connection closes
 * while another job runs. The overload with a count builds such a list from a single function.
 */
#include "Puestos.h"

#include "accounting/core/DCnt.h"
#include "platform/db/Errors.h"

#include <QStringList>
#include <exception>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>

namespace test {

void EnPuestos(const db::Location &datos, const std::vector<TrabajoPuesto> &trabajos, bool libros)
{
    const auto n = std::ptrdiff_t(trabajos.size());
    // Connecting and closing change the process's list of connections, which a job reads.
    std::mutex registro;
    std::latch listos(n), terminados(n);
    QStringList errores;
    std::mutex errMutex;
    auto anota = [&](int i, const QString &texto) {
        std::lock_guard<std::mutex> l(errMutex);
        errores << QStringLiteral("puesto %1: %2").arg(i + 1).arg(texto);
    };
    auto puesto = [&](int i) {
        std::unique_ptr<db::Database> base;
        std::unique_ptr<TDCnt> cnt;
        bool abierto = false;
        try {
            std::lock_guard<std::mutex> l(registro);
            base = std::make_unique<db::Database>(QStringLiteral("DBSEG_PUESTO%1").arg(i + 1));
            base->open(datos);
            base->setUserName(QStringLiteral("puesto%1").arg(i + 1));
            if (libros) {
                cnt =
                    std::make_unique<TDCnt>(*base, QStringLiteral("DBGESEMP_PUESTO%1").arg(i + 1));
                cnt->Silencioso = true;
                if (cnt->AbreContabilidad())
                    throw db::Error(cnt->Errores.join(QLatin1Char(' ')));
            }
            abierto = true;
        } catch (const std::exception &e) {
            anota(i, QString::fromUtf8(e.what()));
        } catch (...) {
            anota(i, QStringLiteral("excepción"));
        }
        // Reached after a failed opening too: the latch counts every thread, and one that did not
        // arrive would leave the others waiting for ever.
        listos.arrive_and_wait();
        if (abierto) {
            try {
                trabajos[std::size_t(i)](*base, cnt.get());
            } catch (const std::exception &e) {
                anota(i, QString::fromUtf8(e.what()));
            } catch (...) {
                anota(i, QStringLiteral("excepción"));
            }
        }
        terminados.arrive_and_wait();
        // The resets are explicit because cnt and base, declared before this lock, would otherwise
        // be destroyed after its release. cnt goes first, as it was made on base.
        std::lock_guard<std::mutex> l(registro);
        cnt.reset();
        base.reset();
    };
    std::vector<std::thread> hilos;
    for (int i = 0; i < int(n); ++i)
        hilos.emplace_back(puesto, i);
    for (std::thread &h : hilos)
        h.join();
    for (const QString &e : errores)
        ADD_FAILURE() << e.toStdString();
}

void EnPuestos(const db::Location &datos, int cuantos,
               const std::function<void(db::Database &base, int puesto)> &trabajo)
{
    std::vector<TrabajoPuesto> trabajos;
    // i is copied for each job; trabajo can be held by reference because EnPuestos joins every
    // thread before returning.
    for (int i = 0; i < cuantos; ++i)
        trabajos.push_back([&trabajo, i](db::Database &base, TDCnt *) { trabajo(base, i); });
    EnPuestos(datos, trabajos, false);
}

} // namespace test
