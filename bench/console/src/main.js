// A single-page admin console of the kind the vendor's web app is: a side menu, an orders view with
// a search form, two charts and a 500-row table, a customer view with a long form, and a dialog.
// It times itself and reports to the benchmark's server (see report.js and driver.js).
import { computed, createApp, defineComponent, h, onBeforeUnmount, onMounted, reactive, ref } from "vue";
import ElementPlus, {
  ElAside,
  ElButton,
  ElCard,
  ElCheckbox,
  ElCheckboxGroup,
  ElCol,
  ElContainer,
  ElDatePicker,
  ElDescriptions,
  ElDescriptionsItem,
  ElDialog,
  ElForm,
  ElFormItem,
  ElHeader,
  ElInput,
  ElInputNumber,
  ElMain,
  ElMenu,
  ElMenuItem,
  ElOption,
  ElRow,
  ElSelect,
  ElSwitch,
  ElTable,
  ElTableColumn,
} from "element-plus";
import "element-plus/dist/index.css";
import * as echarts from "echarts";
import "./console.css";
import { CHANNELS, CITIES, STATUSES, channelSeries, dailySeries, makeOrders } from "./data.js";
import { config, drive } from "./driver.js";

const ORDERS = makeOrders(500);

// The leaking fixture reproduces three mistakes real consoles make: search results memoised without
// a bound, charts never disposed (ECharts keeps every instance in its registry), and a window listener
// that outlives its view and so keeps the view's whole table alive.
const searchMemo = new Map();
function search(keyword, status) {
  const key = config.leak ? `${keyword}|${status}|${searchMemo.size}` : `${keyword}|${status}`;
  let hit = searchMemo.get(key);
  if (!hit) {
    hit = ORDERS.filter(
      (r) =>
        (!status || r.status === status) &&
        (!keyword ||
          r.customer.includes(keyword) ||
          r.city.includes(keyword) ||
          r.channel.includes(keyword) ||
          r.order.includes(keyword)),
    ).map((r) => ({ ...r }));
    if (!config.leak && searchMemo.size >= 16) searchMemo.delete(searchMemo.keys().next().value);
    searchMemo.set(key, hit);
  }
  return hit;
}

const Chart = defineComponent({
  props: { option: { type: Object, required: true } },
  setup(props) {
    const el = ref(null);
    let chart = null;
    onMounted(() => {
      chart = echarts.init(el.value, null, { renderer: "canvas" });
      chart.setOption(props.option);
    });
    onBeforeUnmount(() => {
      if (!config.leak) chart.dispose();
    });
    return () => h("div", { ref: el, class: "chart" });
  },
});

function revenueOption(rows) {
  const s = dailySeries(rows);
  return {
    animation: false,
    grid: { left: 48, right: 16, top: 32, bottom: 28 },
    title: { text: "近30天成交额", textStyle: { fontSize: 13 } },
    tooltip: { trigger: "axis" },
    xAxis: { type: "category", data: s.days },
    yAxis: { type: "value" },
    series: [{ type: "line", smooth: true, areaStyle: { opacity: 0.15 }, data: s.revenue }],
  };
}

function channelOption(rows) {
  return {
    animation: false,
    title: { text: "订单来源", textStyle: { fontSize: 13 } },
    tooltip: { trigger: "item" },
    legend: { orient: "vertical", right: 8, top: 28 },
    series: [{ type: "pie", radius: ["40%", "70%"], center: ["40%", "58%"], data: channelSeries(rows) }],
  };
}

const OrdersView = defineComponent({
  emits: ["new-order"],
  setup(_, { emit }) {
    const form = reactive({ keyword: "", status: "" });
    const rows = computed(() => search(form.keyword, form.status));
    const table = ref(null);
    const revenue = revenueOption(ORDERS);
    const channels = channelOption(ORDERS);
    const onResize = () => table.value && table.value.doLayout();
    onMounted(() => window.addEventListener("resize", onResize));
    onBeforeUnmount(() => {
      if (!config.leak) window.removeEventListener("resize", onResize);
    });
    const total = computed(() => rows.value.reduce((sum, r) => sum + r.amount, 0));
    return () =>
      h("div", { class: "view orders" }, [
        h(ElCard, { shadow: "never", class: "search" }, () =>
          h(ElForm, { inline: true, model: form }, () => [
            h(ElFormItem, { label: "关键字" }, () =>
              h(ElInput, {
                id: "kw",
                modelValue: form.keyword,
                "onUpdate:modelValue": (v) => (form.keyword = v),
                placeholder: "客户、城市、渠道或订单号",
                clearable: true,
                style: "width: 220px",
              }),
            ),
            h(ElFormItem, { label: "状态" }, () =>
              h(
                ElSelect,
                {
                  modelValue: form.status,
                  "onUpdate:modelValue": (v) => (form.status = v),
                  placeholder: "全部",
                  clearable: true,
                  style: "width: 140px",
                },
                () => STATUSES.map((s) => h(ElOption, { label: s.label, value: s.label })),
              ),
            ),
            h(ElFormItem, null, () => [
              h(ElButton, { type: "primary" }, () => "查询"),
              h(ElButton, { onClick: () => Object.assign(form, { keyword: "", status: "" }) }, () => "重置"),
              h(ElButton, { id: "btn-new", type: "success", onClick: () => emit("new-order") }, () => "新建订单"),
            ]),
          ]),
        ),
        h(ElRow, { gutter: 12, class: "charts" }, () => [
          h(ElCol, { span: 14 }, () => h(ElCard, { shadow: "never" }, () => h(Chart, { option: revenue }))),
          h(ElCol, { span: 10 }, () => h(ElCard, { shadow: "never" }, () => h(Chart, { option: channels }))),
        ]),
        h(ElCard, { shadow: "never", class: "list" }, () => [
          h("div", { class: "list-head" }, `共 ${rows.value.length} 条，合计 ¥${total.value.toFixed(2)}`),
          h(
            ElTable,
            { ref: table, data: rows.value, height: 420, stripe: true, border: true, rowKey: "id", size: "small" },
            () => [
              h(ElTableColumn, { prop: "order", label: "订单号", width: 150 }),
              h(ElTableColumn, { prop: "customer", label: "客户", width: 90 }),
              h(ElTableColumn, { prop: "phone", label: "手机", width: 120 }),
              h(ElTableColumn, { prop: "city", label: "城市", width: 70 }),
              h(ElTableColumn, { prop: "channel", label: "渠道", width: 100 }),
              // Cells draw with the kit's classes rather than a component per cell, as consoles do for
              // long tables: 500 rows of tag and button components would cost seconds per re-render.
              h(ElTableColumn, { prop: "status", label: "状态", width: 90 }, {
                default: ({ row }) =>
                  h("span", { class: `el-tag el-tag--${row.statusType} el-tag--small el-tag--light` }, row.status),
              }),
              h(ElTableColumn, {
                prop: "amount",
                label: "金额",
                width: 110,
                sortable: true,
                align: "right",
                className: "col-amount",
              }),
              h(ElTableColumn, { prop: "items", label: "件数", width: 60, align: "right" }),
              h(ElTableColumn, { prop: "date", label: "下单时间", minWidth: 140, sortable: true }),
              h(ElTableColumn, { label: "操作", width: 110 }, {
                default: () => [
                  h("a", { class: "op" }, "详情"),
                  h("a", { class: "op danger" }, "退款"),
                ],
              }),
            ],
          ),
        ]),
      ]);
  },
});

const CustomerView = defineComponent({
  setup() {
    const model = reactive({
      name: "王芳",
      phone: "13800138000",
      city: "上海",
      channels: ["公众号", "小程序"],
      vip: true,
      credit: 3000,
      since: new Date(2021, 2, 14),
      remark: "",
    });
    const recent = ORDERS.slice(0, 10);
    return () =>
      h("div", { class: "view customer" }, [
        h(ElCard, { shadow: "never" }, () =>
          h(ElDescriptions, { title: "客户概况", column: 3, border: true }, () => [
            h(ElDescriptionsItem, { label: "客户" }, () => model.name),
            h(ElDescriptionsItem, { label: "手机" }, () => model.phone),
            h(ElDescriptionsItem, { label: "城市" }, () => model.city),
            h(ElDescriptionsItem, { label: "累计订单" }, () => "38"),
            h(ElDescriptionsItem, { label: "累计金额" }, () => "¥ 12,480.00"),
            h(ElDescriptionsItem, { label: "会员" }, () => (model.vip ? "是" : "否")),
          ]),
        ),
        h(ElCard, { shadow: "never", class: "profile" }, () =>
          h(ElForm, { model, labelWidth: "96px" }, () => [
            h(ElFormItem, { label: "姓名", required: true }, () =>
              h(ElInput, { modelValue: model.name, "onUpdate:modelValue": (v) => (model.name = v) }),
            ),
            h(ElFormItem, { label: "手机" }, () =>
              h(ElInput, { modelValue: model.phone, "onUpdate:modelValue": (v) => (model.phone = v) }),
            ),
            h(ElFormItem, { label: "城市" }, () =>
              h(ElSelect, { modelValue: model.city, "onUpdate:modelValue": (v) => (model.city = v) }, () =>
                CITIES.map((c) => h(ElOption, { label: c, value: c })),
              ),
            ),
            h(ElFormItem, { label: "关注渠道" }, () =>
              h(ElCheckboxGroup, { modelValue: model.channels, "onUpdate:modelValue": (v) => (model.channels = v) }, () =>
                CHANNELS.map((c) => h(ElCheckbox, { value: c, label: c })),
              ),
            ),
            h(ElFormItem, { label: "会员" }, () =>
              h(ElSwitch, { modelValue: model.vip, "onUpdate:modelValue": (v) => (model.vip = v) }),
            ),
            h(ElFormItem, { label: "信用额度" }, () =>
              h(ElInputNumber, { modelValue: model.credit, step: 500, "onUpdate:modelValue": (v) => (model.credit = v) }),
            ),
            h(ElFormItem, { label: "首次下单" }, () =>
              h(ElDatePicker, { modelValue: model.since, type: "date", "onUpdate:modelValue": (v) => (model.since = v) }),
            ),
            h(ElFormItem, { label: "备注" }, () =>
              h(ElInput, {
                type: "textarea",
                rows: 3,
                modelValue: model.remark,
                "onUpdate:modelValue": (v) => (model.remark = v),
              }),
            ),
          ]),
        ),
        h(ElCard, { shadow: "never" }, () =>
          h(ElTable, { data: recent, size: "small" }, () => [
            h(ElTableColumn, { prop: "order", label: "最近订单" }),
            h(ElTableColumn, { prop: "amount", label: "金额" }),
            h(ElTableColumn, { prop: "date", label: "时间" }),
          ]),
        ),
      ]);
  },
});

const App = defineComponent({
  setup() {
    const state = reactive({ view: "orders", dialog: false });
    const order = reactive({ customer: "", city: "上海", amount: 0 });
    return () =>
      h(ElContainer, { class: "shell" }, () => [
        h(ElAside, { width: "200px", class: "side" }, () => [
          h("div", { class: "brand" }, [h("span", { class: "logo" }, "朔"), "营销管理平台"]),
          h(
            ElMenu,
            {
              defaultActive: state.view,
              backgroundColor: "#1e6f5c",
              textColor: "#dbeee8",
              activeTextColor: "#ffffff",
              onSelect: (index) => (state.view = index),
            },
            () => [
              h(ElMenuItem, { index: "orders", class: "menu-orders" }, () => "订单管理"),
              h(ElMenuItem, { index: "customer", class: "menu-customer" }, () => "客户资料"),
            ],
          ),
        ]),
        h(ElContainer, { class: "body" }, () => [
          h(ElHeader, { height: "48px", class: "top" }, () => [
            h("span", { class: "crumb" }, state.view === "orders" ? "首页 / 订单管理" : "首页 / 客户资料"),
            h("span", { class: "user" }, "管理员 · 朔岚科技"),
          ]),
          h(ElMain, { class: "main" }, () =>
            state.view === "orders"
              ? h(OrdersView, { onNewOrder: () => (state.dialog = true) })
              : h(CustomerView),
          ),
        ]),
        h("div", { class: "rail" }),
        h(
          ElDialog,
          { modelValue: state.dialog, "onUpdate:modelValue": (v) => (state.dialog = v), title: "新建订单", width: "480px" },
          {
            default: () =>
              h(ElForm, { model: order, labelWidth: "72px" }, () => [
                h(ElFormItem, { label: "客户" }, () =>
                  h(ElInput, { modelValue: order.customer, "onUpdate:modelValue": (v) => (order.customer = v) }),
                ),
                h(ElFormItem, { label: "城市" }, () =>
                  h(ElSelect, { modelValue: order.city, "onUpdate:modelValue": (v) => (order.city = v) }, () =>
                    CITIES.map((c) => h(ElOption, { label: c, value: c })),
                  ),
                ),
                h(ElFormItem, { label: "金额" }, () =>
                  h(ElInputNumber, { modelValue: order.amount, "onUpdate:modelValue": (v) => (order.amount = v) }),
                ),
              ]),
            footer: () => [
              h(ElButton, { id: "dlg-cancel", onClick: () => (state.dialog = false) }, () => "取消"),
              h(ElButton, { type: "primary", onClick: () => (state.dialog = false) }, () => "保存"),
            ],
          },
        ),
      ]);
  },
});

const app = createApp(App);
app.use(ElementPlus);
app.mount("#app");
drive();
