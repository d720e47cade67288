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

}  // namespace trelvon
