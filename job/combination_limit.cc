#include "job/combination_limit.h"

namespace millplan {

std::string CombinationLimitMessage(int32_t d_main) {
  return "Для завершения процесса оптимизации требуется слишком много ресурсов и времени "
         "выполнения.\nОптимизация будет завершена на " +
         std::to_string(d_main) + " диаметре";
}

}  // namespace millplan
