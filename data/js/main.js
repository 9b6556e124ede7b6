// The application module of ~APP~ and the routes of its pages.
var mainApp = angular.module('~APP~', ['datasnap'~MODULE~]);

mainApp.config(['$routeProvider', function ($routeProvider) {
    $routeProvider~CONTROLLERS~.otherwise({redirectTo: '/'});
}]);

mainApp.constant('serverConfig', {host: '~HOST~', port: '~PORT~', className: '~CLASSNAME~'});
