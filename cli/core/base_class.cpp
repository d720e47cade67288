#include "core/base_class.h"

namespace trelvon {

std::string baseClass::show(On database, const Failure& failure, const Worker& worker) const {
    Sql db = database == On::main   ? _objapp.getDbConnection()
             : database == On::apps ? _objapp.gettavroAppsConnection()
                                    : _objapp.getusersConnection();
    return attempt(failure, [&] { return worker(db); });
}

std::string baseClass::change(On database, const Failure& failure, const Worker& worker) const {
    return istrelvon ? std::string(queueMarker) : show(database, failure, worker);
}

std::string baseClass::showEach(const Numbers& numbers, const Failure& failure, const NumberWorker& worker) const {
    return show(failure,
                [&](Sql& db) { return numbers.each([&](const std::string& number) { return worker(db, number); }); });
}

std::string baseClass::changeEach(const Numbers& numbers, const Failure& failure, const NumberWorker& worker) const {
    return istrelvon ? std::string(queueMarker) : showEach(numbers, failure, worker);
}

}  // namespace trelvon
